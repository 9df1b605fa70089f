#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent and
# non-interactive; returns at once when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config lld
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-private-dev libgl-dev libxcb1-dev
  nlohmann-json3-dev libplist-dev libhowardhinnant-date-dev libssl-dev
  fonts-wqy-microhei openssl
  ccache
  clang
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "[setup] installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Another package installation (an unattended upgrade, a second terminal)
# may hold the package manager's locks: wait for it, up to five minutes.
lock_pause=5
lock_tries=60
apt_get() {
  local try out
  for ((try = 1; ; try++)); do
    # sudo resets the environment, so the settings go on the command.
    if out=$($SUDO env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get "$@" 2>&1); then return 0; fi
    if ! grep -qE "Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock" <<<"$out"; then
      echo "$out" >&2
      return 1
    fi
    if [ "$try" -ge "$lock_tries" ]; then
      echo "$out" >&2
      echo "[setup] the package manager stayed locked for $((lock_pause * lock_tries)) s; giving up" >&2
      return 1
    fi
    if [ "$try" -eq 1 ]; then
      echo "[setup] another package installation holds the package manager; waiting up to $((lock_pause * lock_tries)) s"
    fi
    sleep "$lock_pause"
  done
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
