#!/usr/bin/env bash
# Usage: battery_care.sh BIN_DIR SCRIPTS_DIR. The battery-care page's
# controls, typed, over the whole product: the limit slider's value is the
# limit the battery is held at, a low-power choice reaches pmset's
# per-source switches, and lid-closed sleep switched off is given back when
# the application quits. Every wait is bounded, the bounds together well
# inside the test's time-out, so the clean-up always runs.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"

start_simd --speed 0
"$sim" level 85 >/dev/null
"$sim" adapter in >/dev/null
bash "$scripts/install-into-sim.sh" "$bin"
start_app

echo "below80 on" >&3
echo "care limit 70" >&3
wait_for 30 grep -q "上限 70%" "$root/app.log" || fail "the slider's value did not become the limit"
wait_for 30 json_flag chargeInhibited true || fail "the battery above the limit is still charging"

# The per-source switches are offered once the helper has been read.
battery_only() { "$sim" status --json | grep -q "\"lowPowerMode\":{\"adapter\":false,\"battery\":true}"; }
choose_battery_only() {
    echo "care lowpower batteryOnly" >&3
    wait_for 15 battery_only
}
wait_for 120 choose_battery_only || fail "the low-power choice did not land: $("$sim" status --json)"
"$root/usr/bin/pmset" -g custom | grep -q "lowpowermode *1" || fail "pmset does not show it: $("$root/usr/bin/pmset" -g custom)"

echo "care lid on" >&3
wait_for 30 json_flag clamshellSleepDisabled true || fail "lid-closed sleep was not switched off"
wait_for 30 grep -q "合盖禁睡已开启" "$root/app.log" || fail "the helper's answer was not shown"

quit_app_cleanly
json_flag clamshellSleepDisabled false || fail "quitting left lid-closed sleep off"

stop_simd_cleanly
echo "1 passed, 0 failed"
