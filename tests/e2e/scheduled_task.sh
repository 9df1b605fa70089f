#!/usr/bin/env bash
# Usage: scheduled_task.sh BIN_DIR SCRIPTS_DIR. A daily task, the Mac's
# clock then set to just before it, runs when the clock reaches it: its
# record says so, its notice is on the Mac, and the battery is held at its
# limit. Every wait is bounded; the run itself waits for the scheduler's
# 30 s check.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"

start_simd --speed 60
"$sim" adapter out >/dev/null
"$sim" timezone Europe/Berlin >/dev/null
# An hour before the task: it is created at whatever the Mac's clock reads
# once the application is up, and no run is made for a time before its task
# existed. Start-up, however slow, ends within the test's ten minutes.
"$sim" clock set 2025-03-29T11:00 >/dev/null
bash "$scripts/install-into-sim.sh" "$bin"
start_app

echo "below80 on" >&3
echo "task add 12:01 daily setLimit 70" >&3
wait_for 30 grep -q "已添加任务：设置充电限制 每天 12:01" "$root/app.log" || fail "the task was not added"
"$sim" clock set 2025-03-29T12:00:58 >/dev/null

has_run() {
  echo history >&3
  sleep 0.5
  grep -q "03-29 12:01 | 设置充电限制 | 已设置充电限制为 70% | 成功" "$root/app.log"
}
wait_for 60 has_run || fail "the task did not run"
"$sim" notices | grep -q "已设置充电限制为 70%" || fail "no notice of the run: $("$sim" notices)"

# Charging from below the new limit stops at it.
"$sim" level 64 >/dev/null
"$sim" adapter in >/dev/null
at_limit() {
  awk -v l="$(json_number hardwarePercent)" 'BEGIN { exit !(l >= 68) }' && json_flag chargeInhibited true
}
wait_for 60 at_limit || fail "charging never stopped at the limit"
level=$(json_number hardwarePercent)
awk -v l="$level" 'BEGIN { exit !(l >= 68 && l <= 74) }' || fail "held at $level %, not at the 70 % limit"

echo tasks >&3
wait_for 30 grep -q "下次执行：03月30日 12:01" "$root/app.log" || fail "the card's next run is not the next day"

quit_app_cleanly
stop_simd_cleanly
echo "1 passed, 0 failed"
