#!/usr/bin/env bash
# Usage: holds_limit.sh BIN_DIR SCRIPTS_DIR. Nothing here depends on how fast
# the machine is: the battery charges only once the application has its
# helper, and every wait is bounded, the bounds together well inside the
# test's time-out, so the clean-up always runs.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"

start_simd --speed 60
"$sim" adapter out >/dev/null
bash "$scripts/install-into-sim.sh" "$bin"
start_app

"$sim" level 75 >/dev/null
"$sim" adapter in >/dev/null
wait_for 60 json_flag chargeInhibited true || fail "charging was never inhibited"
level=$(json_number hardwarePercent)
awk -v l="$level" 'BEGIN { exit !(l >= 78 && l <= 84) }' || fail "held at $level %, not at the 80 % limit"

# Held: still inhibited and the level no longer rising a while later.
sleep 3
json_flag chargeInhibited true || fail "the hold did not last"
later=$(json_number hardwarePercent)
awk -v a="$level" -v b="$later" 'BEGIN { exit !(b <= a + 0.5) }' || fail "the level kept rising: $level -> $later"

quit_app_cleanly
json_flag chargeInhibited false || fail "quitting left charging inhibited"
json_flag dischargeForced false || fail "quitting left a discharge running"

stop_simd_cleanly
echo "1 passed, 0 failed"
