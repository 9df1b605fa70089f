#!/usr/bin/env bash
# Usage: run-on-sim.sh BIN_DIR [--helper approval|admin] [kelvara-simd
# options]. Runs the menu-bar application on the simulated Mac of the
# simulation root (KELVARA_SIM_ROOT, or the default): starts kelvara-simd
# unless one already serves the root, installs the signed application
# bundle into it (the application registers the helper it carries), and
# runs the
# application (on Qt's offscreen platform when there is no display, printing
# its state once a second), which takes typed commands. A kelvara-simd this
# script started stops when the application ends, so the next run begins
# with a fresh machine; one that was already running is left running.
set -euo pipefail
bin=${1:?usage: run-on-sim.sh BIN_DIR [--helper approval|admin] [kelvara-simd options]}
shift
# --helper approval: the registration waits for the user's approval
#   (kelvara-sim approve com.kelvara.KelvaraHelper, then `helper retry`);
# --helper admin: the bundle carries no registration, as with a development
#   signature, and the administrator prompt approves (`helper install-admin`).
helper_path=""
if [ "${1:-}" = "--helper" ]; then
  helper_path=${2:?--helper needs approval or admin}
  case "$helper_path" in approval|admin) ;; *) echo "run-on-sim.sh: --helper approval|admin" >&2; exit 2 ;; esac
  shift 2
fi
sim="$bin/kelvara-sim"
root=${KELVARA_SIM_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/kelvara/sim}
export KELVARA_SIM_ROOT=$root
simd=""
runtime=""

stop() {
  if [ -n "$simd" ]; then
    kill "$simd" 2>/dev/null || true
    wait "$simd" 2>/dev/null || true
    echo "[run] stopped the simulated Mac; the next run starts a fresh one (the preferences under $root stay)" >&2
  fi
  if [ -n "$runtime" ]; then rm -rf "$runtime"; fi
}
trap stop EXIT

if "$sim" status >/dev/null 2>&1; then
  echo "[run] using the simulated Mac already running on $root, which keeps running${*:+ (ignored: $*)}" >&2
else
  "$bin/kelvara-simd" "$@" &
  simd=$!
  # Wait until the daemon answers; give up if it ended (bad arguments, say).
  until "$sim" status >/dev/null 2>&1; do
    if ! kill -0 "$simd" 2>/dev/null; then
      status=0
      wait "$simd" || status=$?
      simd=""
      exit $((status == 0 ? 1 : status))
    fi
    sleep 0.1
  done
fi

case "$helper_path" in
  approval)
    "$sim" approval required
    echo "[run] the helper's registration waits for approval: kelvara-sim approve com.kelvara.KelvaraHelper, then helper retry" >&2
    ;;
  admin)
    "$sim" admin-prompt approve
    echo "[run] no registration in the bundle: type helper install-admin (the administrator prompt approves)" >&2
    ;;
esac
KELVARA_BUNDLE_REGISTRATION=$([ "$helper_path" = admin ] && echo 0 || echo 1) \
  bash "$(dirname "$0")/install-into-sim.sh" "$bin"

# Qt keeps per-session files in a private runtime folder, which a console
# login or a container often lacks.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  runtime=$(mktemp -d)
  export XDG_RUNTIME_DIR=$runtime
fi
"$bin/Kelvara"
