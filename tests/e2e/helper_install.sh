#!/usr/bin/env bash
# Usage: helper_install.sh BIN_DIR SCRIPTS_DIR. On a fresh root with
# approval required the application registers the helper it carries, which
# waits for the user's approval; approved, it connects and holds the limit.
# Removal (the administrator prompt approving) leaves nothing registered or
# deployed, no script file behind and the battery charging.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"
label=com.kelvara.KelvaraHelper

start_simd --speed 0
"$sim" approval required >/dev/null
"$sim" level 85 >/dev/null
bash "$scripts/install-into-sim.sh" "$bin"

mkdir -p "$root/tmp" "$root/runtime"
chmod 700 "$root/runtime"
rm -f "$root/in" "$root/app.log"
mkfifo "$root/in"
TMPDIR="$root/tmp" XDG_RUNTIME_DIR="$root/runtime" "$bin/Kelvara" <"$root/in" >"$root/app.log" 2>&1 &
app=$!
exec 3>"$root/in"

wait_for 30 grep -q "自动安装 Helper：成功" "$root/app.log" || fail "the application did not register the helper"
wait_for 10 grep -q "Helper 未连接" "$root/app.log" || fail "no state line before the approval"
echo "helper status" >&3
wait_for 10 grep -q "Helper 状态：待批准" "$root/app.log" || fail "the status did not read 待批准"

"$sim" approve "$label" >/dev/null || fail "the approval failed"
echo "helper retry" >&3
wait_for 30 grep -q "Helper 已连接" "$root/app.log" || fail "the helper did not connect after the approval"
"$sim" adapter in >/dev/null
wait_for 30 json_flag chargeInhibited true || fail "the limit was not held"

"$sim" admin-prompt approve >/dev/null
echo "helper remove" >&3
wait_for 60 grep -q "Helper 完成：Helper 已卸载（含 /Library 部署与日志）" "$root/app.log" ||
  fail "the removal did not finish: $(grep Helper "$root/app.log" | grep -v "^菜单栏\|^电量" | tail -n 3)"
[ "$("$sim" launchd)" = "no launch daemons" ] || fail "still loaded: $("$sim" launchd)"
for f in "Library/LaunchDaemons/$label.plist" "Library/PrivilegedHelperTools/$label" \
  Library/Logs/KelvaraHelper.log Library/Logs/KelvaraHelper.error.log; do
  [ ! -e "$root/$f" ] || fail "$f is still there"
done
[ -z "$(ls -A "$root/tmp")" ] || fail "a script file was left: $(ls -A "$root/tmp")"
json_flag chargeInhibited false || fail "charging is still inhibited"

quit_app_cleanly
stop_simd_cleanly
echo "1 passed, 0 failed"
