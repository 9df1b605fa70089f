#!/usr/bin/env bash
# Usage: intel_instant_power.sh BIN_DIR SCRIPTS_DIR. On an Intel Mac the SMC
# has no adapter-input key the application may read itself, and the battery
# entry carries no power figures, so live watts in the application's line can
# only have come from the helper. Every wait is bounded, the bounds together
# well inside the test's time-out, so the clean-up below always runs.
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

# watts_at_least N: the application's last line shows an adapter input of at least N W.
watts_at_least() {
    tail -n 1 "$root/app.log" | sed -n 's/.*| 输入 \([0-9.]*\)W | 电池 .*/\1/p' |
        awk -v n="$1" 'NF { found = 1; exit !($1 >= n) } END { if (!found) exit 1 }'
}

"$bin/kelvara-simd" --profile intel --speed 0 >"$root/simd.log" 2>&1 &
simd=$!
wait_for 20 "$sim" status >/dev/null 2>&1 || fail "kelvara-simd did not start"
! "$sim" smc read PDTR >/dev/null 2>&1 || fail "the Intel machine has an adapter-input key"
bash "$scripts/install-into-sim.sh" "$bin"

mkfifo "$root/in"
"$bin/Kelvara" <"$root/in" >"$root/app.log" 2>&1 &
app=$!
exec 3>"$root/in"

wait_for 60 grep -q "Helper 已连接" "$root/app.log" || fail "the application never connected to the helper"
wait_for 30 grep -q "| 输入 [0-9.]*W | 电池 [-+][0-9.]*W" "$root/app.log" || fail "no watts reached the application"
"$sim" load 45 >/dev/null
wait_for 30 watts_at_least 45 || fail "the adapter input did not follow the load"

echo quit >&3
wait_for 30 eval '! running "$app"' || fail "the application did not quit"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "the application ended with status $status"

status=0
stop "$simd" || status=$?
simd=""
[ "$status" -eq 0 ] || fail "kelvara-simd ended with status $status: $(tail -n 20 "$root/simd.log")"
echo "1 passed, 0 failed"
