#!/usr/bin/env bash
# Sets up, builds and runs Kelvara under Wine in its own prefix (build/run/prefix).
# Not installed there yet: runs the installer kelvara_setup.exe for the current
# user. With a display a person clicks through it and Finish starts the server;
# without one it is clicked through with the default choices on a virtual screen.
# Installed: starts the installed kelvara.exe. Without a display the server is
# then started listening at once (its Start pressed), ready for sftp.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELVARA_BUILD:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/configure.sh" "$build" >/dev/null
cmake --build "$build" --target kelvara_setup kvdriver

# Port 22 is privileged on Linux, and Wine binds it for the program.
port_start=$(cat /proc/sys/net/ipv4/ip_unprivileged_port_start 2>/dev/null || echo 1024)
if [ "$(id -u)" -ne 0 ] && [ "$port_start" -gt 22 ]; then
  echo "run.sh: Start will fail: SFTP port 22 needs root under Wine; run as root or lower the limit: sudo sysctl -w net.ipv4.ip_unprivileged_port_start=22" >&2
fi

export WINEPREFIX="${WINEPREFIX:-$build/run/prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}"
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "run.sh: creating the Wine prefix $WINEPREFIX (once)"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi

# A current-user installation goes to %LOCALAPPDATA%\Kelvara, beside its ini.
local_win="$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')"
installed="$(winepath -u "$local_win\\Kelvara" 2>/dev/null)"
installed="${installed%/}"

# The home directory the ini names (c:\temp by default), ready to serve.
home_win='c:\temp'
if [ -f "$installed/kelvara.ini" ]; then
  home_win="$(/usr/bin/python3 - "$installed/kelvara.ini" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
text = data[2:].decode("utf-16-le") if data[:2] == b"\xff\xfe" else data.decode("latin-1")
for line in text.splitlines():
    if line.startswith("Home directory="):
        print(line.split("=", 1)[1])
        break
else:
    print("c:\\downloads")
PY
)"
fi
home="$(realpath -m "$(winepath -u "$home_win" 2>/dev/null)")"
home="${home%/}"
mkdir -p "$home"
export KELVARA_READY_LINE="run.sh: Kelvara is listening on port 22 and serves $home (as $home_win); connect with: sftp -P 22 anyone@127.0.0.1"

if [ -n "${DISPLAY:-}" ]; then
  if [ ! -f "$installed/kelvara.exe" ]; then
    exec wine "$build/kelvara_setup.exe"
  fi
  cd "$installed"
  exec wine "$installed/kelvara.exe"
fi
echo "run.sh: no DISPLAY: working on a virtual screen (Xvfb); nothing will be visible" >&2
exec xvfb-run -a /usr/bin/python3 "$root/scripts/install-headless.py" "$build" "$installed"
