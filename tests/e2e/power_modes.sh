#!/usr/bin/env bash
# Usage: power_modes.sh BIN_DIR SCRIPTS_DIR. The typed power-mode commands of
# the application reach the simulated Mac through the helper: optimised
# charging switched off on the default profile, a low-power policy per power
# source and the MagSafe light. Every wait is bounded, the bounds together
# well inside the test's time-out, so the clean-up always runs.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"

start_simd --speed 0
"$sim" native | grep -q "optimised: *on" || fail "the fresh machine has optimised charging off"
bash "$scripts/install-into-sim.sh" "$bin"

start_app

native_off() { "$sim" native | grep -q "optimised: *off"; }
echo "optimised off" >&3
wait_for 30 native_off || fail "optimised charging is still on: $("$sim" native)"
wait_for 30 grep -q "优化电池充电已关闭" "$root/app.log" || fail "the application did not report the switch"

# The per-source settings are read once the helper answers; the policy's two
# requests must both land.
low_power() { "$sim" status --json | grep -q "\"lowPowerMode\":{\"adapter\":false,\"battery\":true}"; }
policy_sent() {
    echo "lowpower batteryOnly" >&3
    wait_for 15 low_power
}
wait_for 120 policy_sent || fail "the low-power policy did not land: $("$sim" status --json)"

echo "magsafe alwaysOff" >&3
wait_for 30 json_flag magSafeMode 1 || fail "the light was not switched off: $("$sim" status --json)"

quit_app_cleanly

stop_simd_cleanly
echo "1 passed, 0 failed"
