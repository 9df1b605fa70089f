#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ the
# programs that run (the tests and benchmarks are the test command's).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/compiler-cache.sh
cmake -S . -B build -G Ninja -DKELVARA_WERROR=ON -DKELVARA_BUILD_TESTS=OFF -DKELVARA_BUILD_BENCHMARKS=OFF \
  -DKELVARA_SANITIZE=OFF "${cmake_launcher[@]}" >/dev/null
cmake --build build -- -j"$(nproc)" "$@"
