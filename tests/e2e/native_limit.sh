#!/usr/bin/env bash
# Usage: native_limit.sh BIN_DIR SCRIPTS_DIR. On a Mac whose system holds a
# charge limit itself, the application hands its limit to the firmware (no
# SMC write) and adopts a limit the user sets in System Settings. Nothing
# here depends on how fast the machine is: the battery charges only once the
# system holds the limit, and every wait is bounded, the bounds together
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

json_number() { "$sim" status --json | sed -n "s/.*\"$1\":\([-0-9.]*\).*/\1/p"; }
json_flag() { "$sim" status --json | grep -q "\"$1\":$2"; }

native_number() { "$sim" native --json | sed -n "s/.*\"$1\": *\([0-9]*\).*/\1/p"; }
system_holds() { [ "$(native_number limitState)" = 1 ] && [ "$(native_number limit)" = "$1" ]; }

# held_without_inhibit: the firmware holds the level, and the SMC's charge
# inhibit was never written on the way there.
inhibit_seen=0
held_without_inhibit() {
    json_flag chargeInhibited true && inhibit_seen=1
    json_flag heldAtNativeLimit true
}

"$bin/kelvara-simd" --speed 60 --profile apple-silicon-26.4 >"$root/simd.log" 2>&1 &
simd=$!
wait_for 20 "$sim" status >/dev/null 2>&1 || fail "kelvara-simd did not start"
"$sim" adapter out >/dev/null
bash "$scripts/install-into-sim.sh" "$bin"

mkfifo "$root/in"
"$bin/Kelvara" <"$root/in" >"$root/app.log" 2>&1 &
app=$!
exec 3>"$root/in"

# A fresh machine has no system limit: the first probe adopts 100.
wait_for 60 grep -q "上限 100%" "$root/app.log" || fail "the application never adopted the system's limit"
echo "limit 80" >&3
wait_for 30 system_holds 80 || fail "the system never took the 80 % limit"

"$sim" level 75 >/dev/null
"$sim" adapter in >/dev/null
wait_for 60 held_without_inhibit || fail "the firmware never held the limit"
[ "$inhibit_seen" = 0 ] || fail "the SMC's charge inhibit was written"
level=$(json_number hardwarePercent)
awk -v l="$level" 'BEGIN { exit !(l >= 79.5 && l <= 80.5) }' || fail "held at $level %, not at the 80 % limit"
sleep 3
json_flag chargeInhibited false || fail "the SMC's charge inhibit was written while the firmware held the limit"
later=$(json_number hardwarePercent)
awk -v a="$level" -v b="$later" 'BEGIN { exit !(b <= a + 0.5) }' || fail "the level kept rising: $level -> $later"

# The user sets 90 in System Settings: the application adopts it.
"$sim" native limit 90 >/dev/null
wait_for 30 grep -q "上限 90%" "$root/app.log" || fail "the application never adopted the limit set in System Settings"

echo quit >&3
wait_for 30 eval '! running "$app"' || fail "the application did not quit"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "the application ended with status $status"
system_holds 90 || fail "quitting changed the system's limit"
json_flag dischargeForced false || fail "quitting left a discharge running"

status=0
stop "$simd" || status=$?
simd=""
[ "$status" -eq 0 ] || fail "kelvara-simd ended with status $status: $(tail -n 20 "$root/simd.log")"
helperLog=$root/Library/Logs/KelvaraHelper.error.log
! grep -qs Sanitizer "$helperLog" || fail "the helper reported: $(grep -A 20 Sanitizer "$helperLog")"
echo "1 passed, 0 failed"
