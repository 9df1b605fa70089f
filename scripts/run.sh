#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated Mac (kelvara-simd) on
# the simulation root (KELVARA_SIM_ROOT, or the default), installs and signs
# the helper and the application into it, and runs the menu-bar application
# (on Qt's offscreen platform when there is no display, printing its state
# once a second), which takes typed commands. Extra arguments go to
# kelvara-simd, e.g. --speed 120 or --profile intel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh

bin=build/bin
"$bin/kelvara-simd" "$@" &
simd=$!
stop() {
  kill "$simd" 2>/dev/null || true
  wait "$simd" 2>/dev/null || true
}
trap stop EXIT

# Wait until the daemon answers; give up if it ended (another one running,
# bad arguments).
until "$bin/kelvara-sim" status >/dev/null 2>&1; do
  if ! kill -0 "$simd" 2>/dev/null; then
    wait "$simd" || exit $?
    exit 1
  fi
  sleep 0.1
done

bash scripts/install-into-sim.sh "$bin"
"$bin/Kelvara"
