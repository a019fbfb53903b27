#!/usr/bin/env bash
# Runs a Windows program under Wine for the tests: a Wine prefix inside the
# build tree (created once), a private Xvfb display, a kept-alive wineserver
# and a throwaway HOME. `wine-run.sh --stop [build-dir]` ends Xvfb and wineserver;
# `--collect` hands the program's output on only after it has ended (for ctest).
#
# KELVARA_WINE_STATE=<folder> gives a caller a Wine session of its own (prefix,
# wineserver, display) in that folder, so that a test which loads or kills
# programs cannot break the session the unit tests share. Its prefix is a
# hard-linked copy of the shared one; `--stop` with the same variable ends it.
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
shared="$build/wine"
state="${KELVARA_WINE_STATE:-$shared}"
mkdir -p "$state/home"

export WINEPREFIX="$state/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export WINEARCH=win64
export HOME="$state/home"
export XDG_CONFIG_HOME="$state/home/.config" XDG_DATA_HOME="$state/home/.local/share"

# Whether a process belongs to this session: it runs in this prefix, and in
# our own root. Another root that shares /proc (a second checkout in a chroot)
# may hold a build tree, and so a prefix, at the very same path.
in_session() {
  [ "/proc/$1/root" -ef / ] || return 1
  { tr '\0' '\n' <"/proc/$1/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"
}

# The processes of this session whose command line matches $1 (default: the
# Windows programs and their launchers).
session_pids() {
  local pid
  for pid in $(pgrep -f "${1:-\.exe}" 2>/dev/null); do
    in_session "$pid" && echo "$pid"
  done
  return 0
}

stop_session() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  # A Wine process that outlived its server (seen: desktop processes) would
  # linger for good; nothing of this prefix may survive its session.
  local pid
  for pid in $(session_pids); do kill -9 "$pid" 2>/dev/null || true; done
  rm -f "$state/warm" "$state/keeper.pid"
  if [ -f "$state/xvfb.pid" ]; then kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true; rm -f "$state/xvfb.pid" "$state/display"; fi
}

if [ "${1:-}" = "--stop" ]; then
  stop_session
  exit 0
fi

# The display is alive while its Xvfb runs. One that does not answer a new
# client at once (busy, or out of client slots) is alive too: a new session
# would end every program of this one that is running now, which then ends
# with status 1 and prints nothing.
display_alive() {
  [ -f "$state/xvfb.pid" ] && [ -f "$state/display" ] || return 1
  [ "$(cat "/proc/$(cat "$state/xvfb.pid")/comm" 2>/dev/null)" = Xvfb ]
}

start_display() {
  # -displayfd picks a free display number and tells us which.
  Xvfb -displayfd 8 -screen 0 1280x1024x24 -nolisten tcp >"$state/xvfb.log" 2>&1 8>"$state/display.tmp" 9>&- &
  echo $! > "$state/xvfb.pid"
  for _ in $(seq 1 100); do [ -s "$state/display.tmp" ] && break; sleep 0.1; done
  echo ":$(head -n1 "$state/display.tmp")" > "$state/display"
}

make_prefix() {
  if [ "$state" = "$shared" ]; then
    wineboot -i >/dev/null 2>&1 9>&- || true
    # Xvfb has no window manager: a managed window's hide would wait two
    # seconds for a withdrawal no one acknowledges. Wine places windows itself.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 9>&- || true
    # A session's driver host (the network driver, for one) that takes longer
    # than the service manager's default 10 s to start on a busy machine is
    # given up on for the whole session: let it take two minutes.
    wine reg add 'HKLM\System\CurrentControlSet\Control' /v ServicesPipeTimeout /t REG_SZ /d 120000 /f \
      >/dev/null 2>&1 9>&- || true
    wineserver -w >/dev/null 2>&1 9>&-
  else
    # The shared prefix first (through the shared session), then a copy of it.
    [ -f "$shared/prefix/.kelvara-ready" ] ||
      env -u KELVARA_WINE_STATE KELVARA_BUILD_DIR="$build" "$0" cmd /c exit </dev/null >/dev/null 2>&1 9>&-
    rm -rf "$WINEPREFIX"
    # Hard links for the files Wine only reads. Its registry files are
    # copied: Wine rewrites a registry file that has other links in place, so
    # a session would write its registry into the shared prefix, and a
    # session or end-to-end world copying it then would read half of one.
    # A file the shared wineserver renames while we copy is skipped.
    cp -al "$shared/prefix" "$WINEPREFIX" 2>/dev/null || true
    own_registry
    [ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/user.reg" ] ||
      { echo "wine-run.sh: could not copy the Wine prefix" >&2; exit 1; }
    rm -f "$WINEPREFIX/.kelvara-ready"
  fi
  touch "$WINEPREFIX/.kelvara-ready"
}

# Registry files linked to another prefix (a new copy's, or ones left by a
# session copied before they were copied themselves) are made this prefix's
# own before its server starts, so that it replaces them whole when it saves.
own_registry() {
  local reg
  for reg in "$WINEPREFIX"/*.reg; do
    [ -f "$reg" ] && [ "$(stat -c %h "$reg")" -gt 1 ] || continue
    cp -p "$reg" "$reg.own" && mv -f "$reg.own" "$reg"
  done
  return 0
}

# Once a session is warm its Wine services run until it ends. Services ended
# from outside (every process of the prefix killed, the server left) would
# make each later program wait for them until its time limit.
services_alive() {
  [ ! -f "$state/warm" ] || [ -n "$(session_pids 'system32\\services\.exe')" ]
}

(
  flock 9
  ended=""
  if ! display_alive; then
    ended="display"
  elif ! services_alive; then
    ended="Wine services"
  fi
  if [ -n "$ended" ]; then
    # A first start has no earlier session to speak of.
    if [ -f "$state/xvfb.pid" ]; then
      echo "wine-run.sh: the $ended of $state ended; starting a new session" >&2
      echo "$(date +%T) new session ($ended ended)" >>"$state/restarts.log"
    fi
    stop_session
    own_registry
    start_display
  fi
  export DISPLAY="$(cat "$state/display")"
  [ -f "$WINEPREFIX/.kelvara-ready" ] || make_prefix
  # Persistent server: later programs start fast; --stop ends it. Wine's
  # helper processes (services, desktop) must not inherit the caller's output
  # pipes, or the caller would wait for them: start them here, detached.
  wineserver -p >/dev/null 2>&1 9>&- || true
  if [ ! -f "$state/warm" ]; then
    wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
    touch "$state/warm"
  fi
  # One program holds the desktop for the whole session (see desktopkeeper.cpp).
  if [ -f "$build/desktopkeeper.exe" ] &&
     ! { [ -f "$state/keeper.pid" ] && kill -0 "$(cat "$state/keeper.pid")" 2>/dev/null; }; then
    wine "$build/desktopkeeper.exe" </dev/null >/dev/null 2>&1 9>&- &
    echo $! > "$state/keeper.pid"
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
# A test program creates the file KELVARA_RAN_MARK names as soon as its own
# code runs. Under load Wine now and then ends a program before that (status
# 1, nothing printed), or cannot load it at all and hands it to its start.exe,
# which fails too and says only that; such a program, which never ran, is
# started once more. One that ran is never started again, whatever its end.
mark="$(mktemp -u "$state/ran.XXXXXX")"
trap 'rm -f "$out" "$err" "$mark"' EXIT
run_collected() {
  rm -f "$mark"
  status=0
  # A program that hangs where its own watchdog cannot see it is ended before
  # ctest's limit (300 s) would end this script, so that what it printed and
  # which of the session's programs were running still reach the log.
  KELVARA_RAN_MARK="Z:${mark//\//\\}" timeout -k 5 "${KELVARA_COLLECT_LIMIT:-285}" wine "$exe" "$@" \
    >"$out" 2>"$err" || status=$?
}
# Nothing printed, or only start.exe's complaint that it could not start it.
printed_nothing_of_its_own() {
  [ ! -s "$err" ] || return 1
  local own
  own="$(tr -d '\r' <"$out" | grep -v -e '^$' \
    -e '^Application could not be started, or no application associated with the specified file\.$' \
    -e '^ShellExecuteEx failed: ' || true)"
  [ -z "$own" ]
}
run_collected "$@"
if [ $status != 0 ] && [ $status != 124 ] && [ $status != 137 ] && [ ! -e "$mark" ] &&
   printed_nothing_of_its_own; then
  echo "wine-run.sh: Wine ended $exe with status $status before any of its code ran; starting it once more" >&2
  run_collected "$@"
fi
cat "$out"; cat "$err" >&2
if [ $status != 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
  echo "wine-run.sh: $exe ended with status $status and printed nothing" >&2
fi
if [ $status = 124 ] || [ $status = 137 ]; then
  echo "wine-run.sh: $exe did not end within ${KELVARA_COLLECT_LIMIT:-285} s; programs of the session:" >&2
  for pid in $(session_pids); do
    echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) [$(cat "/proc/$pid/wchan" 2>/dev/null)]" >&2
  done
  # Which servers the session's programs may be talking to, and where Wine
  # looks for them.
  for pid in $(session_pids wineserver); do
    echo "  server $pid in $(readlink "/proc/$pid/cwd" 2>/dev/null) [$(cat "/proc/$pid/wchan" 2>/dev/null)]" >&2
  done
  echo "  $WINEPREFIX/wineserver names $(cat "$WINEPREFIX/wineserver" 2>/dev/null) ($(stat -c '%h links, changed %z' \
    "$WINEPREFIX/wineserver" 2>/dev/null))" >&2
fi
exit $status
