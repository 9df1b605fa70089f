#!/usr/bin/env bash
# Usage: deep_preferences.sh BIN_DIR SCRIPTS_DIR PROBES_DIR. The application
# started on a preferences file of 30,000 nested arrays (which libplist alone
# takes seconds to read, and whose decode overflowed the stack) comes up
# within the usual bound with the defaults, logs why the file was not read,
# keeps it aside once a setting is saved, and leaves the other domain's file
# as it was. Every wait is bounded, the bounds together well inside the
# test's time-out, so the clean-up always runs.
set -euo pipefail
scripts=$2
probes=$3
source "$(dirname "$0")/e2e_lib.sh" "$1"

start_simd --speed 0
bash "$scripts/install-into-sim.sh" "$bin"
folder=$root/Users/user/Library/Preferences
prefs=$folder/com.kelvara.Kelvara.plist
other=$folder/com.apple.menuextra.battery.plist
mkdir -p "$folder"
"$probes/nested_plist" 30000 >"$prefs"
cp "$prefs" "$root/deep.plist"
printf '<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>ShowPercent</key><true/></dict></plist>\n' \
  >"$other"
cp "$other" "$root/other.plist"

start_app
wait_for 30 grep -q "上限 80%" "$root/app.log" || fail "the application did not come up with the default limit"
grep -q "\[UserDefaults\] 偏好设置文件嵌套超过 16 层，未读取，使用默认值：$prefs" "$root/app.log" ||
  fail "no line says why the preferences were not read"
echo "limit 85" >&3
wait_for 30 grep -q "上限 85%" "$root/app.log" || fail "the new limit was not taken"
wait_for 30 test -e "$prefs.corrupt" || fail "the deep file was not kept aside"
cmp -s "$prefs.corrupt" "$root/deep.plist" || fail "the file kept aside is not the one the application found"
cmp -s "$other" "$root/other.plist" || fail "the other domain's file changed"
quit_app_cleanly
stop_simd_cleanly
echo "1 passed, 0 failed"
