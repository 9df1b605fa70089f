#!/usr/bin/env bash
# Usage: shell_extras.sh BIN_DIR SCRIPTS_DIR. A first launch shows
# onboarding; the login item registers with the simulated Mac (and awaits
# approval when the Mac asks for it); before macOS 13 it is a launch agent
# loaded with the Mac's launchctl; an update check reads a local HTTPS feed.
# Every wait is bounded, the bounds together well inside the test's
# time-out, so the clean-up always runs.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"

feed=""
on_exit+=('[ -n "$feed" ] && stop "$feed"')
cat >"$root/appcast.xml" <<'XML'
<?xml version="1.0"?>
<rss><channel><item><title>Kelvara 99.0</title><sparkle:version>99.0</sparkle:version>
<description><![CDATA[更快的充电控制]]></description></item></channel></rss>
XML
"$bin/kelvara-test-feed" --appcast "$root/appcast.xml" >"$root/feed.env" 2>"$root/feed.log" &
feed=$!
wait_for 60 grep -q KELVARA_UPDATE_CA "$root/feed.env" || fail "the test feed did not start: $(cat "$root/feed.log")"
export KELVARA_UPDATE_FEED=$(sed -n 's/^KELVARA_UPDATE_FEED=//p' "$root/feed.env")
export KELVARA_UPDATE_CA=$(sed -n 's/^KELVARA_UPDATE_CA=//p' "$root/feed.env")

start_simd --speed 0
bash "$scripts/install-into-sim.sh" "$bin"
start_app
wait_for 30 grep -q "引导 第 1/4 步" "$root/app.log" || fail "no onboarding on a fresh root"
echo "update" >&3
wait_for 60 grep -q "发现新版本 99.0" "$root/app.log" || fail "the check did not read the local feed: $(tail -n 3 "$root/app.log")"
grep -q "更快的充电控制" "$root/app.log" || fail "the notes were not shown"

echo "onboarding done" >&3
echo "login on" >&3
wait_for 30 grep -q "登录时启动：已开启" "$root/app.log" || fail "the login item was not registered"
"$sim" login-items | grep -q "com.kelvara.Kelvara  enabled" || fail "the Mac has no login item"
"$sim" login-items approval on
echo "login on" >&3
wait_for 30 grep -q "登录时启动：需要用户在系统设置中批准" "$root/app.log" || fail "approval was not reported"
quit_app_cleanly
stop_simd_cleanly

# macOS 12: a launch agent, loaded with the Mac's own launchctl.
start_simd --profile intel --os-version 12.7 --speed 0
bash "$scripts/install-into-sim.sh" "$bin"
start_app
grep -q "引导" "$root/app.log" && fail "onboarding came back after it was done"
echo "login on" >&3
wait_for 30 grep -q "登录时启动：已开启" "$root/app.log" || fail "the agent was not installed"
plist="$root/Users/user/Library/LaunchAgents/com.kelvara.Kelvara.launcher.plist"
[ -f "$plist" ] || plist=$(find "$root" -name com.kelvara.Kelvara.launcher.plist | head -n 1)
[ -f "$plist" ] || fail "no agent property list"
wait_for 30 eval '"$sim" login-items | grep -q "agent com.kelvara.Kelvara.launcher"' || fail "launchctl did not load the agent"
echo "login off" >&3
wait_for 30 eval '! "$sim" login-items | grep -q "agent com.kelvara.Kelvara.launcher"' || fail "the agent stayed loaded"
# The application removes the file once launchctl has unloaded the agent.
wait_for 30 eval '[ ! -f "$plist" ]' || fail "the agent's property list stayed"
quit_app_cleanly
stop_simd_cleanly
echo "1 passed, 0 failed"
