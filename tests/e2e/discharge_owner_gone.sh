#!/usr/bin/env bash
# Usage: discharge_owner_gone.sh BIN_DIR SCRIPTS_DIR. The application is
# killed while it discharges the battery to the limit; the helper ends the
# forced discharge once its grace for a returning client has passed, and
# leaves the charge inhibit in place. Simulated time runs at wall speed, so
# the battery barely moves meanwhile; every wait is bounded.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"
grace=30

start_simd --speed 1
"$sim" level 90 >/dev/null
"$sim" adapter in >/dev/null
bash "$scripts/install-into-sim.sh" "$bin"
start_app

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
