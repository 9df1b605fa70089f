#!/usr/bin/env bash
# Usage: install_into_sim.sh BIN_DIR SCRIPTS_DIR. The install step returns
# only once the simulated launchd listens for the helper, so an application
# started right after it finds the service; both binaries carry our team's
# signature, made through the administrator.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"

start_simd --speed 0
bash "$scripts/install-into-sim.sh" "$bin" || fail "the install step failed"
[ -S "$root/run/xpc/com.kelvara.KelvaraHelper.sock" ] || fail "the helper's service is not there yet"
grep -q "signed .*/Kelvara as com.kelvara.Kelvara (team KELVARA000, Developer ID)" "$root/Library/Logs/kelvara-simd.log" ||
  fail "the application is not signed for the team"
echo "1 passed, 0 failed"
