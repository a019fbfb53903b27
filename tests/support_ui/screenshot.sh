#!/usr/bin/env bash
# Takes a screenshot of one demo window under Xvfb, for a look by eye:
#   screenshot.sh <demo_controls.exe> <what> <out.png> [prefix-dir]
# Wine draws the window frames itself (no window manager runs on Xvfb).
set -euo pipefail
exe="$1"; what="$2"; out="$3"
export WINEPREFIX="${4:-${TMPDIR:-/tmp}/kelvara-shot-prefix}"
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
if [ "${KELVARA_SHOT_INNER:-}" != 1 ]; then
  KELVARA_SHOT_INNER=1 exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$@"
fi
if [ ! -f "$WINEPREFIX/.ready" ]; then
  wineboot -i >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.ready"
fi
wine "$exe" "$what" 8 &
sleep "${KELVARA_SHOT_DELAY:-5}"
import -window root "$out"
wait || true
wineserver -k 2>/dev/null || true
