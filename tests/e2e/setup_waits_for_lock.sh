#!/usr/bin/env bash
# Usage: setup_waits_for_lock.sh SCRIPTS_DIR. The set-up script against a
# stand-in package manager whose lock another installation holds for a
# while, for ever, or that fails for another reason. The stand-in sleep
# returns at once and counts, so nothing waits. The stand-ins are plain sh,
# quicker to start than bash on a loaded machine.
set -euo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
echo "unknown ok not-installed"
FAKE
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/sh
echo "$*" >>"$FAKE_DIR/calls"
tries=$(($(cat "$FAKE_DIR/tries" 2>/dev/null || echo 0) + 1))
echo "$tries" >"$FAKE_DIR/tries"
if [ "$FAKE_MODE" = broken ]; then
  echo "E: Unable to locate package libgtest-dev" >&2
  exit 100
fi
if [ "$FAKE_MODE" = forever ] || [ "$tries" -le "${FAKE_LOCKED:-0}" ]; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
  exit 100
fi
FAKE
cat >"$work/bin/sleep" <<'FAKE'
#!/bin/sh
echo "$1" >>"$FAKE_DIR/sleeps"
FAKE
cat >"$work/bin/sudo" <<'FAKE'
#!/bin/sh
exec "$@"
FAKE
chmod +x "$work"/bin/*

failures=0
# check NAME MODE LOCKED_TRIES EXPECTED_STATUS EXPECTED_APT_CALLS EXPECTED_SLEEPS
check() {
  local name=$1 status=0
  rm -f "$work/tries"
  : >"$work/calls"
  : >"$work/sleeps"
  PATH="$work/bin:$PATH" FAKE_DIR=$work FAKE_MODE=$2 FAKE_LOCKED=$3 \
    bash "$scripts/setup.sh" >"$work/out" 2>&1 || status=$?
  local calls sleeps
  calls=$(wc -l <"$work/calls")
  sleeps=$(awk '{ s += $1 } END { print s + 0 }' "$work/sleeps")
  if [ $((status != 0)) -ne "$4" ] || [ "$calls" -ne "$5" ] || [ "$sleeps" -ne "$6" ]; then
    echo "FAIL $name: status $status, $calls apt-get calls, slept $sleeps s"
    cat "$work/out"
    failures=$((failures + 1))
  fi
}
# The lock is free after three tries: update waits, then install runs once.
check "lock held for a while" locked 3 0 5 15
# Five minutes of a held lock, then a clear failure.
check "lock held for ever" forever 0 1 60 295
# Any other failure is reported at once.
check "another failure" broken 0 1 1 0

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "1 passed, 0 failed"
