#!/usr/bin/env bash
# What an idle Kelvara costs. Runs the real system on a fresh temporary
# simulation root: kelvara-simd, the application and the helper installed
# into it by scripts/install-into-sim.sh, the application offscreen with its
# panel closed and, as after a launch at login, no settings window (so the
# application is inactive); with --settings-window, the settings window
# opens at launch as on a first start and the application stays active.
# Once the application is connected to the helper and its start-up
# follow-ups are over, it measures a window of idle time and
# reports, for the application and the helper, wake-ups per second (the
# voluntary and involuntary context switches of all their threads, from
# /proc/PID/task/*/status) and the CPU time they used, then the busiest
# threads. Everything it started is stopped on every path.
#
# Usage: bench/idle_cost.sh [--settings-window] [BIN_DIR [SECONDS]]
#        (default: build/bin, 60 s)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
settings_window=no
if [ "${1:-}" = --settings-window ]; then
  settings_window=yes
  shift
fi
bin=$(cd "${1:-$here/build/bin}" && pwd)
window=${2:-60}
settle=10  # the launch follow-ups run at 0.5, 2 and 6 s

root=$(mktemp -d /tmp/kelvara-idle-XXXXXX)
export KELVARA_SIM_ROOT=$root
sim="$bin/kelvara-sim"
simd=""
app=""

finish() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  # kelvara-simd stops the daemons its launchd started (the helper).
  [ -n "$simd" ] && kill "$simd" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap finish EXIT
trap 'exit 130' INT TERM

fail() {
  echo "idle_cost: $*" >&2
  [ -f "$root/app.log" ] && tail -n 5 "$root/app.log" >&2
  exit 1
}

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

# The helper is whichever process runs the helper binary installed under
# this root; no other run shares the path.
helper_pid() {
  local want="$root/Library/PrivilegedHelperTools/com.kelvara.KelvaraHelper" p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$want" ] && { echo "${p#/proc/}"; return 0; }
  done
  return 1
}

# switches PID: "TID NAME COUNT" for each thread, COUNT being its voluntary
# plus involuntary context switches so far.
switches() {
  local t
  for t in /proc/"$1"/task/*; do
    awk -v tid="${t##*/}" '
      /^Name:/ { name = $2 }
      /^voluntary_ctxt_switches:/ { n += $2 }
      /^nonvoluntary_ctxt_switches:/ { n += $2 }
      END { print tid, name, n }' "$t/status" 2>/dev/null || true
  done
}

# cpu_ns PID: time on a CPU in nanoseconds, all threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'; }

"$bin/kelvara-simd" >"$root/simd.log" 2>&1 &
simd=$!
wait_for 30 "$sim" status >/dev/null 2>&1 || fail "kelvara-simd did not start"
"$sim" adapter in >/dev/null
bash "$here/scripts/install-into-sim.sh" "$bin" >/dev/null

if [ "$settings_window" = no ]; then
  prefs="$root/Users/user/Library/Preferences"
  mkdir -p "$prefs"
  cat >"$prefs/com.kelvara.Kelvara.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict><key>autoLaunch</key><true/></dict>
</plist>
PLIST
fi

QT_QPA_PLATFORM=offscreen "$bin/Kelvara" </dev/null >"$root/app.log" 2>&1 &
app=$!
wait_for 60 grep -q "Helper 已连接" "$root/app.log" || fail "the application never connected to the helper"
helper=$(helper_pid) || fail "the helper is not running"
sleep "$settle"
kill -0 "$app" 2>/dev/null || fail "the application ended"

switches "$app" >"$root/app.before"
switches "$helper" >"$root/helper.before"
app_cpu=$(cpu_ns "$app")
helper_cpu=$(cpu_ns "$helper")
sleep "$window"
kill -0 "$app" 2>/dev/null || fail "the application ended during the window"
kill -0 "$helper" 2>/dev/null || fail "the helper ended during the window"
switches "$app" >"$root/app.after"
switches "$helper" >"$root/helper.after"
app_cpu=$(($(cpu_ns "$app") - app_cpu))
helper_cpu=$(($(cpu_ns "$helper") - helper_cpu))

# report NAME WHO CPU_NS: the totals, then the three busiest threads.
# Threads that ended inside the window are not counted.
report() {
  awk -v who="$1" -v window="$window" -v ns="$3" '
    FNR == NR { before[$1] = $3; next }
    { d = $3 - before[$1]; total += d; line[$1] = sprintf("%s/%s", $2, $1); delta[$1] = d }
    END {
      printf "%-11s %6.1f wake-ups/s   CPU %.1f ms (%.3f %%)\n", who, total / window, ns / 1e6,
             100 * ns / 1e9 / window
      for (k = 0; k < 3; k++) {
        best = ""; for (t in delta) if (best == "" || delta[t] > delta[best]) best = t
        if (best == "" || delta[best] <= 0) break
        printf "    %-22s %6.1f/s\n", line[best], delta[best] / window
        delete delta[best]
      }
    }' "$root/$2.before" "$root/$2.after"
}

if [ "$settings_window" = no ]; then
  scene="panel closed, no window shown"
else
  scene="panel closed, settings window open"
fi
echo "Idle for ${window} s ($scene), adapter connected, helper connected:"
report application app "$app_cpu"
report helper helper "$helper_cpu"
