#!/usr/bin/env bash
# Usage: install_into_sim.sh BIN_DIR SCRIPTS_DIR. The install step places
# the signed application bundle with the helper inside it and deploys
# nothing: the helper is the application's to register.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"

start_simd --speed 0
bash "$scripts/install-into-sim.sh" "$bin" || fail "the install step failed"
bundle="$root/Applications/Kelvara.app/Contents/Library/LaunchDaemons"
[ -x "$bundle/KelvaraHelper" ] && [ -f "$bundle/com.kelvara.KelvaraHelper.plist" ] || fail "the bundle lacks the helper"
[ ! -e "$root/Library/PrivilegedHelperTools/com.kelvara.KelvaraHelper" ] || fail "the helper was deployed"
[ "$("$sim" launchd)" = "no launch daemons" ] || fail "a launch daemon is loaded: $("$sim" launchd)"
grep -q "signed .*/Kelvara as com.kelvara.Kelvara (team KELVARA000, Developer ID)" "$root/Library/Logs/kelvara-simd.log" ||
  fail "the application is not signed for the team"
grep -q "signed .*/KelvaraHelper as com.kelvara.KelvaraHelper (team KELVARA000, Developer ID)" \
  "$root/Library/Logs/kelvara-simd.log" || fail "the helper is not signed for the team"
echo "1 passed, 0 failed"
