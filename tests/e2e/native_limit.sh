#!/usr/bin/env bash
# Usage: native_limit.sh BIN_DIR SCRIPTS_DIR. On a Mac whose system holds a
# charge limit itself, the application hands its limit to the firmware (no
# SMC write) and adopts a limit the user sets in System Settings. Nothing
# here depends on how fast the machine is: the battery charges only once the
# system holds the limit, and every wait is bounded, the bounds together
# well inside the test's time-out, so the clean-up always runs.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"

native_number() { "$sim" native --json | sed -n "s/.*\"$1\": *\([0-9]*\).*/\1/p"; }
system_holds() { [ "$(native_number limitState)" = 1 ] && [ "$(native_number limit)" = "$1" ]; }

# held_without_inhibit: the firmware holds the level, and the SMC's charge
# inhibit was never written on the way there.
inhibit_seen=0
held_without_inhibit() {
    json_flag chargeInhibited true && inhibit_seen=1
    json_flag heldAtNativeLimit true
}

start_simd --speed 60 --profile apple-silicon-26.4
"$sim" adapter out >/dev/null
bash "$scripts/install-into-sim.sh" "$bin"

start_app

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

quit_app_cleanly
system_holds 90 || fail "quitting changed the system's limit"
json_flag dischargeForced false || fail "quitting left a discharge running"

stop_simd_cleanly
echo "1 passed, 0 failed"
