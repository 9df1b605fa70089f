#!/usr/bin/env bash
# Usage: install_into_sim.sh BIN_DIR SCRIPTS_DIR. The install step returns
# only once the simulated launchd listens for the helper, so an application
# started right after it finds the service; both binaries carry our team's
# signature, made through the administrator.
set -euo pipefail
bin=$1
scripts=$2
root=$(mktemp -d)
export KELVARA_SIM_ROOT=$root
sim="$bin/kelvara-sim"
simd=""

finish() {
  [ -n "$simd" ] && kill "$simd" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap finish EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

"$bin/kelvara-simd" --speed 0 >"$root/simd.log" 2>&1 &
simd=$!
for _ in $(seq 300); do
  "$sim" status >/dev/null 2>&1 && break
  kill -0 "$simd" 2>/dev/null || fail "kelvara-simd ended: $(cat "$root/simd.log")"
  sleep 0.1
done

bash "$scripts/install-into-sim.sh" "$bin" || fail "the install step failed"
[ -S "$root/run/xpc/com.kelvara.KelvaraHelper.sock" ] || fail "the helper's service is not there yet"
grep -q "signed .*/Kelvara as com.kelvara.Kelvara (team KELVARA000, Developer ID)" "$root/Library/Logs/kelvara-simd.log" ||
  fail "the application is not signed for the team"
echo "1 passed, 0 failed"
