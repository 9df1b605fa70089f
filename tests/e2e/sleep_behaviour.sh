#!/usr/bin/env bash
# Usage: sleep_behaviour.sh BIN_DIR SCRIPTS_DIR. The helper's sleep
# behaviour as the application configures it: above the limit on the adapter
# an idle sleep is refused until the adapter goes; with stop-charging-on-sleep
# charging is inhibited through the sleep and given back after wake; the
# machine never waits out an acknowledgement. The helper evaluates every 20 s
# of real time, so the waits allow for that; every wait is bounded.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"

held_awake() { "$sim" assertions | grep -q "电量高于充电限制，暂缓睡眠以保护电池"; }

start_simd --speed 1
"$sim" level 85 >/dev/null
"$sim" adapter in >/dev/null
bash "$scripts/install-into-sim.sh" "$bin"
start_app

echo "sleepmode preventSleep" >&3
wait_for 45 held_awake || fail "no assertion keeps the Mac awake above the limit: $("$sim" assertions)"
! "$sim" sleep >/dev/null 2>&1 || fail "an idle sleep went through the assertion"
json_flag sleeping false || fail "the Mac sleeps although held awake"
"$sim" adapter out >/dev/null
wait_for 45 eval '! held_awake' || fail "the assertion outlived the adapter"
"$sim" sleep >/dev/null || fail "the idle sleep was still refused"
wait_for 30 json_flag sleeping true || fail "the Mac did not sleep"
"$sim" wake >/dev/null

echo "sleepmode stopCharging" >&3
"$sim" level 60 >/dev/null
"$sim" adapter in >/dev/null
wait_for 30 json_flag chargeInhibited false || fail "charging is inhibited below the limit"
wait_for 30 eval '"$sim" sleep --force >/dev/null'
wait_for 30 json_flag sleeping true || fail "the Mac did not sleep"
json_flag chargeInhibited true || fail "charging was not stopped for the sleep"
"$sim" wake >/dev/null
wait_for 30 json_flag chargeInhibited false || fail "charging did not come back after wake"
! grep -q "not acknowledged" "$root/simd.log" || fail "the machine waited out an acknowledgement: $(grep "not acknowledged" "$root/simd.log")"

quit_app_cleanly
stop_simd_cleanly
echo "1 passed, 0 failed"
