#!/usr/bin/env bash
# Runs a Windows program under Wine for the tests: a Wine prefix inside the
# build tree (created once), a private Xvfb display, a kept-alive wineserver
# and a throwaway HOME. `wine-run.sh --stop [build-dir]` ends Xvfb and wineserver;
# `--collect` hands the program's output on only after it has ended (for ctest).
set -euo pipefail

find_build_dir() {
  local d
  d="$(cd "$(dirname "$1")" 2>/dev/null && pwd)" || d="$PWD"
  while [ "$d" != "/" ]; do
    [ -f "$d/CMakeCache.txt" ] && { echo "$d"; return; }
    d="$(dirname "$d")"
  done
  echo "$PWD"
}

if [ "${1:-}" = "--stop" ]; then
  build="${2:-$PWD}"
else
  [ $# -ge 1 ] || { echo "usage: wine-run.sh [--collect] <program.exe> [args...]" >&2; exit 2; }
  program="$1"; [ "$1" = "--collect" ] && program="${2:-}"
  build="${KELVARA_BUILD_DIR:-$(find_build_dir "$program")}"
fi
state="$build/wine"
mkdir -p "$state/home"

export WINEPREFIX="$state/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEARCH=win64
export HOME="$state/home"
export XDG_CONFIG_HOME="$state/home/.config" XDG_DATA_HOME="$state/home/.local/share"

if [ "${1:-}" = "--stop" ]; then
  wineserver -k 2>/dev/null || true
  rm -f "$state/warm"
  if [ -f "$state/xvfb.pid" ]; then kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true; rm -f "$state/xvfb.pid" "$state/display"; fi
  exit 0
fi

xvfb_alive() { [ -f "$state/xvfb.pid" ] && kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null; }

(
  flock 9
  if ! xvfb_alive; then
    # -displayfd picks a free display number and tells us which.
    Xvfb -displayfd 8 -screen 0 1280x1024x24 -nolisten tcp >"$state/xvfb.log" 2>&1 8>"$state/display.tmp" 9>&- &
    echo $! > "$state/xvfb.pid"
    for _ in $(seq 1 100); do [ -s "$state/display.tmp" ] && break; sleep 0.1; done
    echo ":$(head -n1 "$state/display.tmp")" > "$state/display"
  fi
  export DISPLAY="$(cat "$state/display")"
  if [ ! -f "$WINEPREFIX/.kelvara-ready" ]; then
    wineboot -i >/dev/null 2>&1 9>&- || true
    wineserver -w >/dev/null 2>&1 9>&-
    touch "$WINEPREFIX/.kelvara-ready"
  fi
  # Persistent server: later programs start fast; --stop ends it. Wine's
  # helper processes (services, desktop) must not inherit the caller's output
  # pipes, or the caller would wait for them: start them here, detached.
  wineserver -p >/dev/null 2>&1 9>&- || true
  if [ ! -f "$state/warm" ]; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
    touch "$state/warm"
  fi
) 9>"$state/lock"

export DISPLAY="$(cat "$state/display")"
collect=0
if [ "$1" = "--collect" ]; then collect=1; shift; fi
exe="$1"; shift
if [ $collect = 0 ]; then exec wine "$exe" "$@"; fi
# Wine may start helper processes (the desktop, for one) from this program;
# they would keep a pipe on our output open long after it ends, and ctest
# would wait for them. Collect the output in files and pass it on once the
# program itself has ended.
out="$(mktemp "$state/out.XXXXXX")"; err="$(mktemp "$state/err.XXXXXX")"
trap 'rm -f "$out" "$err"' EXIT
status=0
wine "$exe" "$@" >"$out" 2>"$err" || status=$?
cat "$out"; cat "$err" >&2
exit $status
