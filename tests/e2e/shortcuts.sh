#!/usr/bin/env bash
# Usage: shortcuts.sh BIN_DIR SCRIPTS_DIR. The Shortcuts actions through the
# simulated Mac's intents host into the running application: list, run and
# say; a limit set by an action is held; a low-power policy reaches the
# machine; a missing limit is asked for; bad requests run nothing; macOS 12
# has no host. Every wait is bounded.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"

start_simd --speed 20
bash "$scripts/install-into-sim.sh" "$bin"
"$sim" level 75
start_app
registered() { "$sim" shortcuts list >/dev/null 2>&1; }
wait_for 30 registered || fail "the application never registered its actions"

listing=$("$sim" shortcuts list)
echo "$listing" | grep -q "^16 actions:" || fail "not sixteen actions: $listing"
echo "$listing" | grep -q "^10 spoken shortcuts:" || fail "not ten spoken shortcuts: $listing"
echo "$listing" | grep -q "充满电池 Kelvara | Top up battery with Kelvara" || fail "phrases without the name: $listing"

echo "below80 on" >&3
# The typed command and the action reach the application by different ways:
# ask again until the setting has landed.
limit_70() { [ "$("$sim" shortcuts run SetChargeLimitIntent limit=70)" = "已设置充电限制为 70%" ]; }
wait_for 30 limit_70 || fail "limit answered: $("$sim" shortcuts run SetChargeLimitIntent limit=70)"
wait_for 30 json_flag chargeInhibited true || fail "the battery is not held at 70: $("$sim" status --json)"

asked=$(echo 85 | "$sim" shortcuts run SetChargeLimitIntent)
[ "$asked" = "$(printf '请设置充电限制百分比\n已设置充电限制为 85%%')" ] || fail "the missing limit was not asked for: $asked"
status=0
"$sim" shortcuts run SetChargeLimitIntent </dev/null >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "no value given should exit 2, got $status"

said=$("$sim" shortcuts say "获取电池温度 Kelvara")
echo "$said" | grep -q "^当前电池温度为 [0-9.]* 摄氏度$" || fail "the spoken shortcut answered: $said"
"$sim" shortcuts run GetStateIntent | grep -q "^电量 [0-9]*%，" || fail "no state"

"$sim" shortcuts run SetLowPowerModeIntent mode=adapterOnly | grep -q "低电量模式已设为：仅使用电源适配器时" ||
    fail "the low-power policy was not answered"
low_power() { "$sim" status --json | grep -q "\"lowPowerMode\":{\"adapter\":true,\"battery\":false}"; }
wait_for 30 low_power || fail "the policy did not reach the machine: $("$sim" status --json)"

for bad in "SetLowPowerModeIntent mode=AdapterOnly" "NoSuchIntent" "SetChargeLimitIntent limit=seventy"; do
    status=0
    # shellcheck disable=SC2086
    "$sim" shortcuts run $bad >/dev/null 2>&1 || status=$?
    [ "$status" -eq 2 ] || fail "\"$bad\" should exit 2, got $status"
done

quit_app_cleanly
status=0
"$sim" shortcuts list >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "the quit application's actions are still listed"
stop_simd_cleanly

start_simd --speed 0 --os-version 12.7
status=0
message=$("$sim" shortcuts list 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "macOS 12 should have no host, got $status"
echo "$message" | grep -q "macOS 13" || fail "no clear message: $message"
stop_simd_cleanly
echo "1 passed, 0 failed"
