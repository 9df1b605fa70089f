#!/usr/bin/env bash
# Usage: damaged_preferences.sh BIN_DIR SCRIPTS_DIR. The application started
# on a preferences file with a NUL inside one string comes up, logs the entry
# it dropped and keeps every other preference: onboarding stays completed and
# the charge limit is the file's. Every wait is bounded, the bounds together
# well inside the test's time-out, so the clean-up always runs.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"

start_simd --speed 0
bash "$scripts/install-into-sim.sh" "$bin"
prefs=$root/Users/user/Library/Preferences/com.kelvara.Kelvara.plist
mkdir -p "$(dirname "$prefs")"
printf '%s%s<key>appearance</key><string>da\0rk</string></dict></plist>\n' \
  '<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>' \
  '<key>hasCompletedOnboarding</key><true/><key>chargeLimit</key><integer>85</integer>' >"$prefs"
grep -qaP 'da\x00rk' "$prefs" || fail "the file holds no NUL"

start_app
wait_for 30 grep -q "上限 85%" "$root/app.log" || fail "the charge limit from the file was lost"
dropped=$(grep "\[UserDefaults\]" "$root/app.log" || true)
[ "$dropped" = "[UserDefaults] 偏好设置项含无效文本，已丢弃：appearance" ] || fail "not the one line for the entry: $dropped"
grep -q "引导" "$root/app.log" && fail "onboarding came back"
quit_app_cleanly
stop_simd_cleanly
echo "1 passed, 0 failed"
