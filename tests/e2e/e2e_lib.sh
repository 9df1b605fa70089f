# Shared by the end-to-end scripts; source it with the binaries' folder:
#   source e2e_lib.sh BIN_DIR
# It makes a fresh simulation root, and on every way out (success, failure,
# a signal) stops what the script started and anything still running from
# that root, then removes it. Every wait is bounded, for the sanitized build
# on a loaded two-core machine: a bound costs nothing while things go well.
bin=$1
root=$(mktemp -d)
export KELVARA_SIM_ROOT=$root
# No test reaches the network: without a local feed the update check has none.
export KELVARA_UPDATE_FEED=${KELVARA_UPDATE_FEED:-none}
sim="$bin/kelvara-sim"
simd=""
app=""
# Extra clean-up steps of a script, run first.
on_exit=()

# running PID: false once the process has ended, even before it is reaped.
running() {
  case "$(ps -o stat= -p "$1" 2>/dev/null)" in
  "" | Z*) return 1 ;;
  esac
}

# stop PID: asks the process to end, kills it after 30 s (a sanitized build
# checks for leaks on the way out, slowly on a loaded machine); returns its
# status.
stop() {
  local pid=$1 i
  kill "$pid" 2>/dev/null || true
  for ((i = 0; i < 150; i++)); do
    running "$pid" || break
    sleep 0.2
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null
}

finish() {
  set +e
  local step exe
  for step in "${on_exit[@]}"; do eval "$step"; done
  exec 3>&- 2>/dev/null
  [ -n "$app" ] && stop "$app"
  [ -n "$simd" ] && stop "$simd"
  # The simulated launchd stops the helper it started; should the daemon
  # have had to be killed, anything still running from the root goes too.
  # Daemons run from a sealed copy of their program: those are known by the
  # root in their environment.
  for exe in /proc/[0-9]*/exe; do
    case "$(readlink "$exe" 2>/dev/null)" in
    "$root"/*) exe=${exe#/proc/} && kill -KILL "${exe%/exe}" 2>/dev/null ;;
    /memfd:*)
      tr '\0' '\n' <"${exe%/exe}/environ" 2>/dev/null | grep -qxF "KELVARA_SIM_ROOT=$root" &&
        exe=${exe#/proc/} && kill -KILL "${exe%/exe}" 2>/dev/null ;;
    esac
  done
  wait 2>/dev/null
  rm -rf "$root"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

fail() {
  local log
  echo "FAIL: $*"
  for log in app.log run.log Library/Logs/KelvaraHelper.log Library/Logs/KelvaraHelper.error.log; do
    [ -s "$root/$log" ] && { echo "--- $log"; tail -n 20 "$root/$log"; }
  done
  exit 1
}

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local bound=$1
  shift
  local deadline=$((SECONDS + bound))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

json_number() { "$sim" status --json | sed -n "s/.*\"$1\":\([-0-9.]*\).*/\1/p"; }
json_flag() { "$sim" status --json | grep -q "\"$1\":$2"; }

# start_simd OPTIONS...: kelvara-simd on the root, once it answers.
start_simd() {
  "$bin/kelvara-simd" "$@" >"$root/simd.log" 2>&1 &
  simd=$!
  wait_for 60 "$sim" status >/dev/null 2>&1 || fail "kelvara-simd did not start: $(tail -n 5 "$root/simd.log")"
}

# start_app: the application, typed commands through descriptor 3, once it
# has its helper.
start_app() {
  rm -f "$root/in" "$root/app.log"
  mkfifo "$root/in"
  "$bin/Kelvara" <"$root/in" >"$root/app.log" 2>&1 &
  app=$!
  exec 3>"$root/in"
  wait_for 120 grep -qs "Helper 已连接" "$root/app.log" || fail "the application never connected to the helper"
}

# quit_app: types quit and waits for the application to end; returns its status.
quit_app() {
  local status=0
  echo quit >&3
  wait_for 60 eval '! running "$app"' || fail "the application did not quit"
  wait "$app" || status=$?
  app=""
  exec 3>&-
  return "$status"
}

# quit_app_cleanly: quit_app, failing unless the application ended well.
quit_app_cleanly() {
  local status=0
  quit_app || status=$?
  [ "$status" -eq 0 ] || fail "the application ended with status $status"
}

# stop_simd_cleanly: stops kelvara-simd, failing unless it ended well and the
# helper it ran reported no sanitizer finding.
stop_simd_cleanly() {
  local status=0 helperLog=$root/Library/Logs/KelvaraHelper.error.log
  stop "$simd" || status=$?
  simd=""
  [ "$status" -eq 0 ] || fail "kelvara-simd ended with status $status: $(tail -n 20 "$root/simd.log")"
  ! grep -qs Sanitizer "$helperLog" || fail "the helper reported: $(grep -A 20 Sanitizer "$helperLog")"
}
