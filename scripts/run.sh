#!/usr/bin/env bash
# Sets up, builds and starts kelvara.exe under Wine in a ready folder: the
# program with the install information a current-user installation leaves
# beside it (kelvara.dat), so its start-up check passes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELVARA_BUILD:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/configure.sh" "$build" >/dev/null
cmake --build "$build" --target kelvara makedat

# Port 22 is privileged on Linux, and Wine binds it for the program.
port_start=$(cat /proc/sys/net/ipv4/ip_unprivileged_port_start 2>/dev/null || echo 1024)
if [ "$(id -u)" -ne 0 ] && [ "$port_start" -gt 22 ]; then
  echo "run.sh: Start will fail: SFTP port 22 needs root under Wine; run as root or lower the limit: sudo sysctl -w net.ipv4.ip_unprivileged_port_start=22" >&2
fi

export WINEPREFIX="${WINEPREFIX:-$build/run/prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}"
app="$build/run/app"
mkdir -p "$app" "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "run.sh: creating the Wine prefix $WINEPREFIX (once)"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
# The default home directory, so a first Start has a folder to serve.
mkdir -p "$WINEPREFIX/drive_c/downloads"

cp "$build/kelvara.exe" "$app/kelvara.exe"
app_win="$(winepath -w "$app" 2>/dev/null)"
wine "$build/tools/makedat/makedat.exe" "$app_win\\kelvara.dat" \
  "SOFTWARENAME=Kelvara" "SOFTWAREVERSION=1.0" "INSTALLFORALLUSERS=False" \
  "INSTALLDIRECTORY=$app_win" "REGKEYHOME=meonly;Software\\Kelvara"

cd "$app"
if [ -n "${DISPLAY:-}" ]; then
  exec wine "$app/kelvara.exe"
fi
echo "run.sh: no DISPLAY: starting on a virtual screen (Xvfb); nothing will be visible" >&2
exec xvfb-run -a wine "$app/kelvara.exe"
