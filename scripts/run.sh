#!/usr/bin/env bash
# Installs what is missing, builds, and runs the menu-bar application on the
# simulated Mac (see run-on-sim.sh). Extra arguments go to run-on-sim.sh:
# --helper approval|admin first, then kelvara-simd options,
# e.g. --speed 120 or --profile intel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec bash scripts/run-on-sim.sh build/bin "$@"
