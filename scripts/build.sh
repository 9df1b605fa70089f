#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DKELVARA_WERROR=ON -DKELVARA_BUILD_TESTS=ON -DKELVARA_SANITIZE=OFF >/dev/null
cmake --build build -- -j"$(nproc)" "$@"
