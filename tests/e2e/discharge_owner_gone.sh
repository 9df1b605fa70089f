#!/usr/bin/env bash
# Usage: discharge_owner_gone.sh BIN_DIR SCRIPTS_DIR. The application is
# killed while it discharges the battery to the limit; the helper ends the
# forced discharge once its grace for a returning client has passed, and
# leaves the charge inhibit in place. Simulated time runs at wall speed, so
# the battery barely moves meanwhile; every wait is bounded.
set -euo pipefail
bin=$1
scripts=$2
root=$(mktemp -d)
export KELVARA_SIM_ROOT=$root
sim="$bin/kelvara-sim"
simd=""
app=""
grace=30

finish() {
  [ -n "$app" ] && kill -9 "$app" 2>/dev/null || true
  [ -n "$simd" ] && kill "$simd" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap finish EXIT

fail() {
  echo "FAIL: $*"
  [ -f "$root/app.log" ] && tail -n 20 "$root/app.log"
  tail -n 20 "$root"/Library/Logs/KelvaraHelper*.log 2>/dev/null || true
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

json_flag() { "$sim" status --json | grep -q "\"$1\":$2"; }

"$bin/kelvara-simd" --speed 1 >"$root/simd.log" 2>&1 &
simd=$!
wait_for 30 "$sim" status >/dev/null 2>&1 || fail "kelvara-simd did not start"
"$sim" level 90 >/dev/null
"$sim" adapter in >/dev/null
bash "$scripts/install-into-sim.sh" "$bin"

mkfifo "$root/in"
"$bin/Kelvara" <"$root/in" >"$root/app.log" 2>&1 &
app=$!
exec 3>"$root/in"

wait_for 60 grep -q "Helper 已连接" "$root/app.log" || fail "the application never connected to the helper"
# 90 % is above the 80 % limit: the battery is held first.
wait_for 60 json_flag chargeInhibited true || fail "charging was never inhibited"
echo "discharge on" >&3
wait_for 60 json_flag dischargeForced true || fail "the discharge never started"

kill -9 "$app"
wait "$app" 2>/dev/null || true
app=""
killed_at=$SECONDS

wait_for $((grace * 2)) json_flag dischargeForced false || fail "the discharge outlived its owner"
elapsed=$((SECONDS - killed_at))
[ "$elapsed" -ge $((grace - 5)) ] || fail "the discharge ended after ${elapsed}s, within the grace"
json_flag chargeInhibited true || fail "ending the discharge let the battery charge"
grep -q "请求放电的客户端已断开且未重连，已结束主动放电" "$root"/Library/Logs/KelvaraHelper*.log ||
  fail "the helper did not log the end"
echo "1 passed, 0 failed"
