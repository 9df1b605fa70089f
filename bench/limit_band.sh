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
speeds=("${@:-60 100 150}")
read -r -a speeds <<<"${speeds[*]}"

one_run() {
  local speed=$1 start=$2 pause=$3
  local root sim simd="" app="" max=0
  root=$(mktemp -d)
  sim="$bin/kelvara-sim"
  trap 'exec 3>&-; [ -n "$app" ] && kill "$app" 2>/dev/null; [ -n "$simd" ] && kill "$simd" 2>/dev/null; wait; rm -rf "$root"' RETURN
  export KELVARA_SIM_ROOT=$root
  "$bin/kelvara-simd" --speed 0 >"$root/simd.log" 2>&1 &
  simd=$!
  local deadline=$((SECONDS + 60))
  until "$sim" status >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "kelvara-simd did not start" >&2; return 1; }
    sleep 0.1
  done
  "$sim" level "$start" >/dev/null
  "$sim" adapter in >/dev/null
  bash scripts/install-into-sim.sh "$bin"
  # An input that stays open and silent: the application takes commands.
  mkfifo "$root/in"
  XDG_RUNTIME_DIR=$root "$bin/Kelvara" <"$root/in" >"$root/app.log" 2>&1 &
  app=$!
  exec 3>"$root/in"
  until grep -q "Helper 已连接" "$root/app.log"; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "the application never connected to the helper" >&2; return 1; }
    sleep 0.1
  done
  sleep "$pause"
  "$sim" speed "$speed" >/dev/null 2>&1
  # Long enough to reach the limit from 76 % and settle.
  local until=$((SECONDS + 4 + 400 / speed))
  while [ "$SECONDS" -lt "$until" ]; do
    level=$("$sim" status --json | sed -n 's/.*"hardwarePercent":\([-0-9.]*\).*/\1/p')
    max=$(awk -v a="$level" -v b="$max" 'BEGIN { print (a > b ? a : b) }')
    sleep 0.1
  done
  echo "$max"
}

for speed in "${speeds[@]}"; do
  worst=0
  for _ in 1 2 3 4 5 6; do
    start=$(awk -v r=$RANDOM 'BEGIN { printf "%.2f", 76 + 2 * r / 32767 }')
    pause=$(awk -v r=$RANDOM 'BEGIN { printf "%.2f", r / 32767 }')
    max=$(one_run "$speed" "$start" "$pause")
    worst=$(awk -v a="$max" -v b="$worst" 'BEGIN { print (a > b ? a : b) }')
  done
  awk -v s="$speed" -v w="$worst" 'BEGIN { printf "speed %s: at most %.2f points past the limit\n", s, w - 80 }'
done
