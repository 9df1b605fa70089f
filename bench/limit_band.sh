#!/usr/bin/env bash
# Usage: bench/limit_band.sh [SPEED...] (default 60 100 150). How far past
# the 80 % limit the level gets at each simulated speed: for each speed, six
# runs of the whole system (kelvara-simd on a temporary root, the helper
# installed, the application offscreen) from a random level just below the
# limit and a random phase against the application's once-a-second look;
# prints the largest hardware level seen once the charge stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
sim="$bin/kelvara-sim"
speeds=("$@")
[ ${#speeds[@]} -gt 0 ] || speeds=(60 100 150)
root=""
simd=""
app=""

# Stops what the current run started, on every path.
clean() {
  exec 3>&- 2>/dev/null || true
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$simd" ] && kill "$simd" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "$root" ] && rm -rf "$root"
  root="" simd="" app=""
}
trap clean EXIT
trap 'exit 130' INT TERM

# waits SECONDS COMMAND...: polls until the command succeeds, or fails.
waits() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# one_run SPEED START PAUSE: sets $max to the highest level seen.
one_run() {
  local speed=$1 start=$2 pause=$3
  root=$(mktemp -d)
  export KELVARA_SIM_ROOT=$root
  "$bin/kelvara-simd" --speed 0 >"$root/simd.log" 2>&1 &
  simd=$!
  waits 60 "$sim" status >/dev/null 2>&1 || { echo "kelvara-simd did not start" >&2; exit 1; }
  "$sim" level "$start" >/dev/null
  "$sim" adapter in >/dev/null
  bash scripts/install-into-sim.sh "$bin"
  # An input that stays open and silent: the application takes commands.
  mkfifo "$root/in"
  XDG_RUNTIME_DIR=$root "$bin/Kelvara" <"$root/in" >"$root/app.log" 2>&1 &
  app=$!
  exec 3>"$root/in"
  waits 60 grep -q "Helper 已连接" "$root/app.log" || { echo "the application never connected" >&2; exit 1; }
  sleep "$pause"
  "$sim" speed "$speed" >/dev/null 2>&1
  # Long enough to reach the limit from 76 % and settle.
  local until=$((SECONDS + 4 + 400 / speed)) level
  max=0
  while [ "$SECONDS" -lt "$until" ]; do
    level=$("$sim" status --json | sed -n 's/.*"hardwarePercent":\([-0-9.]*\).*/\1/p')
    max=$(awk -v a="$level" -v b="$max" 'BEGIN { print (a > b ? a : b) }')
    sleep 0.1
  done
  clean
}

for speed in "${speeds[@]}"; do
  worst=0
  for _ in 1 2 3 4 5 6; do
    one_run "$speed" "$(awk -v r=$RANDOM 'BEGIN { printf "%.2f", 76 + 2 * r / 32767 }')" \
      "$(awk -v r=$RANDOM 'BEGIN { printf "%.2f", r / 32767 }')"
    worst=$(awk -v a="$max" -v b="$worst" 'BEGIN { print (a > b ? a : b) }')
  done
  awk -v s="$speed" -v w="$worst" 'BEGIN { printf "speed %s: at most %.2f points past the limit\n", s, w - 80 }'
done
