#!/usr/bin/env bash
# What Kelvara costs while it idles in one scene. Runs the real system on a
# fresh temporary simulation root: kelvara-simd, the application and the
# helper installed into it by scripts/install-into-sim.sh (the helper runs
# from the application bundle, started by the simulated launchd), the
# application offscreen. Scenes, one per option:
#   --closed         panel closed, no window: onboarding completed and
#                    launched at login, so no settings window (the default)
#   --panel          the panel open (--show-menu-panel), its diagram sweeping
#   --reduce-motion  the panel open with "reducemotion on" typed
#   --dashboard      onboarding completed, launched by hand: the settings
#                    window opens on the dashboard
#   --onboarding     a first launch through onboarding: the onboarding
#                    window walked through its four steps ("onboarding next"
#                    typed at each quarter of the window), not completed
#   --all            every scene in turn, one line each
# Once the application is connected to the helper (the onboarding scene does
# not wait for it) and its start-up follow-ups are over, it measures a window
# of idle time and reports, for the application and the helper, wake-ups per
# second (voluntary and involuntary context switches of all their threads,
# from /proc/PID/task/*/status) and CPU per minute, and the CPU kelvara-simd
# used meanwhile (serving both programs and stepping its machine), then the
# busiest threads. Everything it started is stopped on every path.
#
# Usage: bench/idle_cost.sh [SCENE] [BIN_DIR [SECONDS]]   (default: --closed, build/bin, 60 s)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
scenes=closed
case "${1:-}" in
  --closed | --panel | --reduce-motion | --dashboard | --onboarding) scenes=${1#--}; shift ;;
  --all) scenes="closed panel reduce-motion dashboard onboarding"; shift ;;
  --*) echo "usage: bench/idle_cost.sh [--closed|--panel|--reduce-motion|--dashboard|--onboarding|--all] [BIN_DIR [SECONDS]]" >&2
       exit 2 ;;
esac
bin=$(cd "${1:-$here/build/bin}" && pwd)
window=${2:-60}
settle=10  # the launch follow-ups run at 0.5, 2 and 6 s; the panel opens at 1.5 s

root=""
simd=""
app=""
input=""

cleanup() {
  if [ -n "$input" ]; then exec 3>&- || true; fi
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  # kelvara-simd stops the daemons its launchd started (the helper).
  [ -n "$simd" ] && kill "$simd" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "$root" ] && rm -rf "$root"
  root="" simd="" app="" input=""
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "idle_cost: $*" >&2
  [ -n "$root" ] && [ -f "$root/app.log" ] && tail -n 5 "$root/app.log" >&2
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

# The helper is the process the simulated launchd started for its label (it
# runs from a sealed copy of its program, so no path names it).
helper_pid() {
  local pid
  pid=$("$bin/kelvara-sim" launchd --json | tr -d ' \n' |
    sed -n 's/.*"label":"com\.kelvara\.KelvaraHelper","lastExit":[^,]*,"pid":\([0-9][0-9]*\).*/\1/p')
  [ -n "$pid" ] && echo "$pid"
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

# prefs KEY...: the application's preferences with each key true.
prefs() {
  local dir="$root/Users/user/Library/Preferences" key
  mkdir -p "$dir"
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">'
    echo '<plist version="1.0"><dict>'
    for key in "$@"; do echo "<key>$key</key><true/>"; done
    echo '</dict></plist>'
  } >"$dir/com.kelvara.Kelvara.plist"
}

# report WHO FILE CPU_NS: the totals and the three busiest threads.
# Threads that ended inside the window are not counted.
report() {
  awk -v who="$1" -v window="$window" -v ns="$3" '
    FNR == NR { before[$1] = $3; next }
    { d = $3 - before[$1]; total += d; line[$1] = sprintf("%s/%s", $2, $1); delta[$1] = d }
    END {
      printf "  %-11s %7.1f wake-ups/s   CPU %8.1f ms/min\n", who, total / window, ns / 1e6 * 60 / window
      for (k = 0; k < 3; k++) {
        best = ""; for (t in delta) if (best == "" || delta[t] > delta[best]) best = t
        if (best == "" || delta[best] <= 0) break
        printf "      %-22s %7.1f/s\n", line[best], delta[best] / window
        delete delta[best]
      }
    }' "$root/$2.before" "$root/$2.after"
}

# total FILE.before FILE.after: wake-ups per second over the window.
rate() { awk -v window="$window" 'FNR == NR { b[$1] = $3; next } { t += $3 - b[$1] } END { printf "%.1f", t / window }' "$1" "$2"; }

measure() {
  local scene=$1 args=() helper="" app_cpu helper_cpu=0 simd_cpu
  root=$(mktemp -d /tmp/kelvara-idle-XXXXXX)
  export KELVARA_SIM_ROOT=$root
  "$bin/kelvara-simd" >"$root/simd.log" 2>&1 &
  simd=$!
  wait_for 30 "$bin/kelvara-sim" status >/dev/null 2>&1 || fail "kelvara-simd did not start"
  "$bin/kelvara-sim" adapter in >/dev/null
  bash "$here/scripts/install-into-sim.sh" "$bin" >/dev/null

  case "$scene" in
    closed) prefs hasCompletedOnboarding autoLaunch ;;
    panel | reduce-motion) prefs hasCompletedOnboarding autoLaunch; args=(--show-menu-panel) ;;
    dashboard) prefs hasCompletedOnboarding ;;
    onboarding) ;;
  esac
  # Typed commands reach the application through a pipe held open here.
  mkfifo "$root/input"
  exec 3<>"$root/input"
  input=yes
  QT_QPA_PLATFORM=offscreen "$bin/Kelvara" "${args[@]}" <"$root/input" >"$root/app.log" 2>&1 &
  app=$!
  if [ "$scene" = onboarding ]; then
    wait_for 30 grep -q "引导 第 1/4 步" "$root/app.log" || fail "onboarding was not shown"
  else
    wait_for 60 grep -q "Helper 已连接" "$root/app.log" || fail "the application never connected to the helper"
  fi
  [ "$scene" = reduce-motion ] && echo "reducemotion on" >&3
  sleep "$settle"
  kill -0 "$app" 2>/dev/null || fail "the application ended"
  helper=$(helper_pid) || helper=""
  if [ "$scene" = panel ] || [ "$scene" = reduce-motion ]; then
    grep -q "高耗电" "$root/app.log" || fail "the panel did not open"
  fi

  switches "$app" >"$root/app.before"
  [ -n "$helper" ] && switches "$helper" >"$root/helper.before"
  app_cpu=$(cpu_ns "$app")
  [ -n "$helper" ] && helper_cpu=$(cpu_ns "$helper")
  simd_cpu=$(cpu_ns "$simd")
  if [ "$scene" = onboarding ]; then
    local quarter step
    quarter=$(awk -v w="$window" 'BEGIN { print w / 4 }')
    for step in 2 3 4; do
      sleep "$quarter"
      echo "onboarding next" >&3
    done
    sleep "$quarter"
  else
    sleep "$window"
  fi
  kill -0 "$app" 2>/dev/null || fail "the application ended during the window"
  if [ "$scene" = onboarding ]; then
    grep -q "引导 第 4/4 步" "$root/app.log" || fail "onboarding did not reach its last step"
  fi
  switches "$app" >"$root/app.after"
  app_cpu=$(($(cpu_ns "$app") - app_cpu))
  simd_cpu=$(($(cpu_ns "$simd") - simd_cpu))
  if [ -n "$helper" ]; then
    kill -0 "$helper" 2>/dev/null || fail "the helper ended during the window"
    switches "$helper" >"$root/helper.after"
    helper_cpu=$(($(cpu_ns "$helper") - helper_cpu))
  fi

  echo "$scene: ${window} s, adapter connected$([ -n "$helper" ] && echo ", helper connected" || echo ", no helper yet")"
  report application app "$app_cpu"
  if [ -n "$helper" ]; then report helper helper "$helper_cpu"; fi
  printf "  %-11s %29s %8.1f ms/min\n" kelvara-simd "CPU" "$(awk -v ns="$simd_cpu" -v w="$window" 'BEGIN { print ns / 1e6 * 60 / w }')"
  summary+=("$(printf "%-14s %8s %10.1f %8s %10.1f %10.1f" "$scene" "$(rate "$root/app.before" "$root/app.after")" \
    "$(awk -v ns="$app_cpu" -v w="$window" 'BEGIN { print ns / 1e6 * 60 / w }')" \
    "$([ -n "$helper" ] && rate "$root/helper.before" "$root/helper.after" || echo -)" \
    "$(awk -v ns="$helper_cpu" -v w="$window" 'BEGIN { print ns / 1e6 * 60 / w }')" \
    "$(awk -v ns="$simd_cpu" -v w="$window" 'BEGIN { print ns / 1e6 * 60 / w }')")")
  cleanup
}

summary=()
for scene in $scenes; do measure "$scene"; done
if [ "${#summary[@]}" -gt 1 ]; then
  echo
  printf "%-14s %8s %10s %8s %10s %10s\n" scene "app w/s" "app ms/min" "helper w/s" "ms/min" "simd ms/min"
  printf "%s\n" "${summary[@]}"
fi
