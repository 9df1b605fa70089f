#!/usr/bin/env bash
# Usage: sailing_cycles.sh BIN_DIR SCRIPTS_DIR. Launched above the limit,
# the application warns once. Sailing on the default profile: at the upper
# bound the machine discharges with the adapter in, at the lower bound it
# charges again. The level is set, not waited for, and
# every wait is bounded, the bounds together well inside the test's
# time-out, so the clean-up below always runs.
set -euo pipefail
bin=$1
scripts=$2
root=$(mktemp -d)
export KELVARA_SIM_ROOT=$root
sim="$bin/kelvara-sim"
simd=""
app=""

# running PID: false once the process has ended, even before it is reaped.
running() {
    case "$(ps -o stat= -p "$1" 2>/dev/null)" in
    "" | Z*) return 1 ;;
    esac
}

# stop PID: asks the process to end, kills it after 10 s; returns its status.
stop() {
    local pid=$1 i
    kill "$pid" 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do
        running "$pid" || break
        sleep 0.2
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null
}

finish() {
    set +e
    exec 3>&- 2>/dev/null
    [ -n "$app" ] && stop "$app"
    [ -n "$simd" ] && stop "$simd"
    # The simulated launchd stops the helper it started; should the daemon
    # have had to be killed, anything still running from the root goes too.
    local exe
    for exe in /proc/[0-9]*/exe; do
        case "$(readlink "$exe" 2>/dev/null)" in
        "$root"/*) exe=${exe#/proc/} && kill -KILL "${exe%/exe}" 2>/dev/null ;;
        esac
    done
    rm -rf "$root"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*"
    [ -f "$root/app.log" ] && tail -n 20 "$root/app.log"
    exit 1
}

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
    local bound=$1
    shift
    local deadline=$((SECONDS + bound))
    until "$@"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.2
    done
}

json_number() { "$sim" status --json | sed -n "s/.*\"$1\":\([-0-9.]*\).*/\1/p"; }
json_flag() { "$sim" status --json | grep -q "\"$1\":$2"; }

"$bin/kelvara-simd" >"$root/simd.log" 2>&1 &
simd=$!
wait_for 20 "$sim" status >/dev/null 2>&1 || fail "kelvara-simd did not start"
"$sim" adapter in >/dev/null
"$sim" level 90 >/dev/null
bash "$scripts/install-into-sim.sh" "$bin"

mkfifo "$root/in"
"$bin/Kelvara" <"$root/in" >"$root/app.log" 2>&1 &
app=$!
exec 3>"$root/in"

wait_for 60 grep -q "Helper 已连接" "$root/app.log" || fail "the application never connected to the helper"
# Found above the limit at launch: the warning is posted once.
wait_for 30 eval '"$sim" notices | grep -q 电量已高于充电上限' || fail "no warning above the limit"
"$sim" level 78 >/dev/null
echo "sailing on" >&3
wait_for 30 grep -q "航海 75–80%" "$root/app.log" || fail "sailing did not come on"

for round in 1 2; do
    "$sim" level 81 >/dev/null
    wait_for 30 json_flag dischargeForced true || fail "round $round: no forced discharge at the upper bound"
    json_flag adapterConnected true || fail "round $round: the adapter went"
    "$sim" level 74 >/dev/null
    wait_for 30 json_flag dischargeForced false || fail "round $round: the discharge did not end at the lower bound"
    wait_for 30 json_flag chargeInhibited false || fail "round $round: charging did not come back"
done

echo quit >&3
wait_for 30 eval '! running "$app"' || fail "the application did not quit"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "the application ended with status $status"
json_flag dischargeForced false || fail "quitting left a discharge running"

status=0
stop "$simd" || status=$?
simd=""
[ "$status" -eq 0 ] || fail "kelvara-simd ended with status $status: $(tail -n 20 "$root/simd.log")"
helperLog=$root/Library/Logs/KelvaraHelper.error.log
! grep -qs Sanitizer "$helperLog" || fail "the helper reported: $(grep -A 20 Sanitizer "$helperLog")"
echo "1 passed, 0 failed"
