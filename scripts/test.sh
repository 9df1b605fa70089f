#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-test/ (the run command's build/
# stays as it is) and runs every test; a sanitizer report fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/compiler-cache.sh
# The plain build and the fuzz build (README) must keep configuring: only
# configured here, in a few seconds, never built.
for variant in "" "-DCMAKE_CXX_COMPILER=clang++ -DKELVARA_FUZZ=ON"; do
  scratch=$(mktemp -d)
  # shellcheck disable=SC2086 # the variant's flags are separate words
  if ! cmake -S . -B "$scratch" -G Ninja $variant >"$scratch.log" 2>&1; then
    cat "$scratch.log" >&2
    echo "[test] configuring with '${variant:-no options}' failed" >&2
    exit 1
  fi
  rm -rf "$scratch" "$scratch.log"
done
cmake -S . -B build-test -G Ninja -DKELVARA_WERROR=ON -DKELVARA_BUILD_TESTS=ON -DKELVARA_SANITIZE=ON \
  "${cmake_launcher[@]}" >/dev/null
cmake --build build-test -- -j"$(nproc)"
cd build-test
ctest --output-on-failure --no-tests=error -j"$(nproc)" "$@"
