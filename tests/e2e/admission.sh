#!/usr/bin/env bash
# Usage: admission.sh BIN_DIR SCRIPTS_DIR PROBE_DIR. Who reaches the helper
# and the simulated Mac: half-sent connections, and one process subscribing
# on many, lock nobody out, and a process sharing the application's
# admitted connection is refused. Every wait is bounded; everything started
# here is stopped on every path.
set -euo pipefail
scripts=$2
probes=$3
source "$(dirname "$0")/e2e_lib.sh" "$1"
holders=()
helper=""
on_exit+=('[ -n "$helper" ] && kill -CONT "$helper" 2>/dev/null' 'for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null; done')

# The helper is the only launch daemon here.
helper_pid() { "$sim" launchd --json | tr -d ' \n' | sed -n 's/.*"pid":\([1-9][0-9]*\).*/\1/p'; }

# hold SOCKET COUNT half|subscribe: one process holding COUNT connections
# to SOCKET until the script ends.
hold() {
  local out="$root/held.${#holders[@]}"
  mkfifo "$out.in"
  "$probes/held_connections" "$@" <"$out.in" >"$out" 2>&1 &
  holders+=($!)
  exec {keep}>"$out.in"
  wait_for 30 grep -q ready "$out" || fail "could not open the connections to $1: $(cat "$out")"
}

start_simd --speed 1
"$sim" level 50 >/dev/null
"$sim" adapter in >/dev/null
bash "$scripts/install-into-sim.sh" "$bin"
start_app

# Half-sent connections to both servers, and one process subscribed on more
# connections than the simulated Mac has places: the tool, the helper
# started afresh by launchd (it checks the application through the machine)
# and a new start of the application still get through.
hold "$root/run/kelvara-simd.sock" 96 half
hold "$root/run/xpc/com.kelvara.KelvaraHelper.sock" 96 half
hold "$root/run/kelvara-simd.sock" 80 subscribe
"$sim" status >/dev/null || fail "kelvara-sim status was locked out"
quit_app
helper=$(helper_pid)
[ -n "$helper" ] || fail "the helper is not running"
kill "$helper"
wait_for 60 eval '! running "$helper"' || fail "the helper did not end"
helper=""
start_app

# A process that made the socket the application's program was admitted on
# calls through its own copy of it: refused, and nothing runs.
helper=$(helper_pid)
[ -n "$helper" ] || fail "the helper is not running"
mkdir -p "$root/elsewhere"
result=0
out=$(KELVARA_SIM_ROOT="$root/elsewhere" "$probes/fork_connect_exec" \
  "$root/run/xpc/com.kelvara.KelvaraHelper.sock" "$helper" "$bin/Kelvara") || result=$?
helper=""
[ "$result" -eq 0 ] || fail "the shared connection was not refused ($result): $out"
json_flag dischargeForced false || fail "the refused call ran"

# The application keeps working: it holds below the level, then hands back.
echo "below80 on" >&3
echo "limit 40" >&3
wait_for 60 json_flag chargeInhibited true || fail "the application could no longer hold the battery"
quit_app
json_flag chargeInhibited false || fail "quitting left charging inhibited"
echo "1 passed, 0 failed"
