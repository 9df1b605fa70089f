#!/usr/bin/env bash
# Usage: reopen.sh BIN_DIR SCRIPTS_DIR. A second Kelvara on the same
# simulated Mac starts no second application: it hands a reopen to the
# running one and ends with status 0, and the running one takes it. Once the
# first has quit, a launch runs again. Every wait is bounded, the bounds
# together well inside the test's time-out, so the clean-up always runs.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"

start_simd --speed 0
bash "$scripts/install-into-sim.sh" "$bin"
start_app

status=0
timeout 90 "$bin/Kelvara" </dev/null >"$root/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the second launch ended with status $status: $(tail -n 5 "$root/second.log")"
grep -q "已请它再次打开" "$root/second.log" || fail "the second launch did not hand a reopen over: $(cat "$root/second.log")"
! grep -q "电量" "$root/second.log" || fail "the second launch ran an application of its own"
wait_for 30 grep -q "再次打开：" "$root/app.log" || fail "the running application got no reopen"
running "$app" || fail "the running application ended"
echo "limit 85" >&3
wait_for 30 grep -q "上限 85%" "$root/app.log" || fail "the running application stopped answering"
quit_app_cleanly

# The lock went with the first one: a new launch is the application again.
start_app
quit_app_cleanly
stop_simd_cleanly
echo "1 passed, 0 failed"
