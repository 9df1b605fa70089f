#!/usr/bin/env bash
# Usage: run_on_sim.sh BIN_DIR SCRIPTS_DIR. The run command's start on a
# console without XDG_RUNTIME_DIR: on a fresh root the application registers
# the helper it carries, and the next run finds it at once (no connection
# error); Qt warns about nothing; a simulated Mac the run started stops with
# it, one that was already running stays.
set -euo pipefail
scripts=$2
source "$(dirname "$0")/e2e_lib.sh" "$1"
run=""
# The run in its own process group: its daemon and application with it.
on_exit+=('[ -n "$run" ] && kill -TERM -- "-$run" 2>/dev/null')

# run_until_quit SIMD_ARGS...: one run, quit once the helper is connected.
run_until_quit() {
  rm -f "$root/in"
  mkfifo "$root/in"
  env -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY \
    setsid bash "$scripts/run-on-sim.sh" "$bin" "$@" <"$root/in" >"$root/run.log" 2>&1 &
  run=$!
  exec 3>"$root/in"
  wait_for 120 grep -q "Helper 已连接" "$root/run.log" || fail "the application never connected to the helper"
  echo quit >&3
  exec 3>&-
  wait_for 90 bash -c "! kill -0 $run 2>/dev/null" || fail "the run did not end"
  wait "$run" || fail "the run ended with status $?"
  run=""
  ! grep -q "XDG_RUNTIME_DIR" "$root/run.log" || fail "Qt had no runtime folder"
}

run_until_quit --speed 0
grep -q "自动安装 Helper：成功" "$root/run.log" || fail "the application did not register the helper"
grep -q "stopped the simulated Mac; the next run starts a fresh one" "$root/run.log" || fail "no word of the stop"
! "$sim" status >/dev/null 2>&1 || fail "the simulated Mac it started is still running"

start_simd --speed 0
run_until_quit --speed 7
! grep -q "无法连接到服务" "$root/run.log" || fail "the registered helper was not there at the start"
grep -q "using the simulated Mac already running on $root, which keeps running (ignored: --speed 7)" "$root/run.log" ||
  fail "no word of the running machine"
"$sim" status >/dev/null 2>&1 || fail "the simulated Mac that was running has been stopped"
echo "1 passed, 0 failed"
