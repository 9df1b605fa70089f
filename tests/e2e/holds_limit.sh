#!/usr/bin/env bash
# Usage: holds_limit.sh BIN_DIR SCRIPTS_DIR. Every wait is bounded; the
# simulated clock runs fast, so the bounds are generous.
set -euo pipefail
bin=$1
scripts=$2
root=$(mktemp -d)
export KELVARA_SIM_ROOT=$root
sim="$bin/kelvara-sim"
simd=""
app=""

finish() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$simd" ] && kill "$simd" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap finish EXIT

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

"$bin/kelvara-simd" --speed 60 >"$root/simd.log" 2>&1 &
simd=$!
wait_for 30 "$sim" status >/dev/null 2>&1 || fail "kelvara-simd did not start"
"$sim" level 75 >/dev/null
"$sim" adapter in >/dev/null
bash "$scripts/install-into-sim.sh" "$bin"

mkfifo "$root/in"
"$bin/Kelvara" <"$root/in" >"$root/app.log" 2>&1 &
app=$!
exec 3>"$root/in"

wait_for 60 grep -q "Helper 已连接" "$root/app.log" || fail "the application never connected to the helper"
wait_for 90 json_flag chargeInhibited true || fail "charging was never inhibited"
level=$(json_number hardwarePercent)
awk -v l="$level" 'BEGIN { exit !(l >= 78 && l <= 84) }' || fail "held at $level %, not at the 80 % limit"

# Held: still inhibited and the level no longer rising a while later.
sleep 3
json_flag chargeInhibited true || fail "the hold did not last"
later=$(json_number hardwarePercent)
awk -v a="$level" -v b="$later" 'BEGIN { exit !(b <= a + 0.5) }' || fail "the level kept rising: $level -> $later"

echo quit >&3
wait_for 30 bash -c "! kill -0 $app 2>/dev/null" || fail "the application did not quit"
app=""
json_flag chargeInhibited false || fail "quitting left charging inhibited"
json_flag dischargeForced false || fail "quitting left a discharge running"
echo "1 passed, 0 failed"
