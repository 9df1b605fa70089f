#!/usr/bin/env bash
# Usage: intel_instant_power.sh BIN_DIR SCRIPTS_DIR. On an Intel Mac the SMC
# has no adapter-input key the application may read itself, and the battery
# entry carries no power figures, so live watts in the application's line can
# only have come from the helper. Every wait is bounded, the bounds together
# well inside the test's time-out, so the clean-up always runs.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"

# watts_at_least N: the application's last line shows an adapter input of at least N W.
watts_at_least() {
    tail -n 1 "$root/app.log" | sed -n 's/.*| 输入 \([0-9.]*\)W | 电池 .*/\1/p' |
        awk -v n="$1" 'NF { found = 1; exit !($1 >= n) } END { if (!found) exit 1 }'
}

start_simd --profile intel --speed 0
! "$sim" smc read PDTR >/dev/null 2>&1 || fail "the Intel machine has an adapter-input key"
bash "$scripts/install-into-sim.sh" "$bin"

start_app
wait_for 30 grep -q "| 输入 [0-9.]*W | 电池 [-+][0-9.]*W" "$root/app.log" || fail "no watts reached the application"
"$sim" load 45 >/dev/null
wait_for 30 watts_at_least 45 || fail "the adapter input did not follow the load"

quit_app_cleanly

stop_simd_cleanly
echo "1 passed, 0 failed"
