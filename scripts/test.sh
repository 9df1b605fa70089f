#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-test/ (the run command's build/
# stays as it is) and runs every test; a sanitizer report fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/compiler-cache.sh
cmake -S . -B build-test -G Ninja -DKELVARA_WERROR=ON -DKELVARA_BUILD_TESTS=ON -DKELVARA_SANITIZE=ON \
  "${cmake_launcher[@]}" >/dev/null
cmake --build build-test -- -j"$(nproc)"
cd build-test
ctest --output-on-failure --no-tests=error -j"$(nproc)" "$@"
