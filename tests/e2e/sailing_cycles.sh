#!/usr/bin/env bash
# Usage: sailing_cycles.sh BIN_DIR SCRIPTS_DIR. Launched above the limit,
# the application warns once. Sailing on the default profile: at the upper
# bound the machine discharges with the adapter in, at the lower bound it
# charges again. The level is set, not waited for, and
# every wait is bounded, the bounds together well inside the test's
# time-out, so the clean-up always runs.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"

start_simd
"$sim" adapter in >/dev/null
"$sim" level 90 >/dev/null
bash "$scripts/install-into-sim.sh" "$bin"

start_app
# Found above the limit at launch: the warning is posted once.
wait_for 30 eval '"$sim" notices | grep -q 电量已高于充电上限' || fail "no warning above the limit"
"$sim" level 78 >/dev/null
echo "sailing on" >&3
wait_for 30 grep -q "航海 75–80%" "$root/app.log" || fail "sailing did not come on"

for round in 1 2; do
    "$sim" level 81 >/dev/null
    wait_for 30 json_flag dischargeForced true || fail "round $round: no forced discharge at the upper bound"
    json_flag adapterConnected true || fail "round $round: the adapter went"
    "$sim" level 74 >/dev/null
    wait_for 30 json_flag dischargeForced false || fail "round $round: the discharge did not end at the lower bound"
    wait_for 30 json_flag chargeInhibited false || fail "round $round: charging did not come back"
done

quit_app_cleanly
json_flag dischargeForced false || fail "quitting left a discharge running"

stop_simd_cleanly
echo "1 passed, 0 failed"
