#!/usr/bin/env bash
# Usage: reopen.sh BIN_DIR SCRIPTS_DIR PROBE_DIR. A second Kelvara on the
# same simulated Mac starts no second application: it hands a reopen to the
# running one and ends with status 0, and the running one takes it, also
# while other connections to its socket send nothing or garbage. Once the
# first has quit, a launch runs again. Every wait is bounded, the bounds
# together well inside the test's time-out, so the clean-up always runs.
set -euo pipefail
scripts=$2
probes=$3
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

# Silent and garbage connections held open: a reopen handed over meanwhile is
# answered before the application has closed the silent ones (it waits on
# none of them; one that waited a second on each would have closed all
# eight first), and it closes each of them in the end.
status=0
out=$("$probes/reopen_during_flood" "$root/run/com.kelvara.Kelvara.reopen" 8) || status=$?
[ "$status" -eq 0 ] || fail "a reopen during the flood was not taken, or connections were left open: $out"
echo "$out" | grep -q "closed before it: [0-7] of 8" || fail "the reopen waited on the silent connections: $out"
wait_for 30 eval '[ "$(grep -c "再次打开：" "$root/app.log")" -ge 2 ]' || fail "the running application got no second reopen"
echo "limit 85" >&3
wait_for 30 grep -q "上限 85%" "$root/app.log" || fail "the running application stopped answering"
quit_app_cleanly

# The lock went with the first one: a new launch is the application again.
start_app
quit_app_cleanly
stop_simd_cleanly
echo "1 passed, 0 failed"
