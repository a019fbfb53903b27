#!/usr/bin/python3
"""Where the programs take their DLLs from.

usage: dll_search.py imports <objdump> <program.exe>
       dll_search.py markers <wine-run.sh> <build dir> <marker.dll> <program.exe>

imports: the program's import table holds only DLLs that Windows always takes
from its system folder (its known DLLs); every other DLL name in the image is
one that the framework loads from the system folder by flag.

markers: the program, started under Wine in a folder that holds a marker DLL
under the name of every DLL the image names that is not a known DLL or that
the program loads by flag, with a native-first override for each name (Wine
then searches the program's folder first, as Windows does for a DLL that is
not a known one), and with the same markers in its current folder, reaches its
first window without running a marker: each of those DLLs is searched for and
loaded in the system folder only.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# Windows 10/11's known DLLs (Session Manager\KnownDLLs), and ntdll, which the
# system maps into every process first.
KNOWN = {"advapi32", "clbcatq", "combase", "comdlg32", "coml2", "difxapi", "gdi32", "gdiplus", "imagehlp",
         "imm32", "kernel32", "msctf", "msvcrt", "normaliz", "nsi", "ole32", "oleaut32", "psapi", "rpcrt4",
         "sechost", "setupapi", "shcore", "shell32", "shlwapi", "user32", "wldap32", "ws2_32", "ntdll"}
# Loaded when first needed, from the system folder only: bound on first call
# through the framework's delay-load hook, or loaded by the framework by flag.
LOADED_BY_FLAG = {"comctl32", "gdiplus", "iphlpapi", "bcrypt", "uxtheme"}
# Every program's first window draws themed push buttons with common controls.
FIRST_WINDOW = {"comctl32", "uxtheme"}
# Where Windows keeps its own DLLs: the system folder, and the side-by-side
# store the manifest's common controls come from.
SYSTEM_FOLDERS = ("c:\\windows\\system32\\", "c:\\windows\\winsxs\\")
SETTLE_LIMIT = 240  # seconds for a program to reach its first window on a busy machine


def base(name):
    return name.lower().removesuffix(".dll")


def static_imports(objdump, program):
    out = subprocess.run([objdump, "-p", program], check=True, capture_output=True, text=True).stdout
    return {base(m) for m in re.findall(r"^\s*DLL Name: (\S+)$", out, re.M)}


def named_dlls(program):
    """Every DLL name written in the image, as ASCII or as UTF-16 text."""
    data = open(program, "rb").read()
    names = {m.decode() for m in re.findall(rb"[A-Za-z0-9_-]+\.[dD][lL][lL]", data)}
    wide = rb"(?:[A-Za-z0-9_-]\x00)+\.\x00[dD]\x00[lL]\x00[lL]\x00"
    names |= {m.decode("utf-16-le") for m in re.findall(wide, data)}
    return {base(n) for n in names}


def own_lines(text, exe):
    """The trace lines of the program's own process (Wine's desktop and
    services, started from it, trace into the same log)."""
    lines = [line for line in text.splitlines() if re.match(r"[0-9a-f]+:[0-9a-f]+:", line)]
    pid = next((line.split(":", 1)[0] for line in lines if exe.lower() in line.lower()), None)
    return "\n".join(line for line in lines if line.split(":", 1)[0] == pid)


def check_imports(objdump, program):
    faults = []
    imported = static_imports(objdump, program)
    for name in sorted(imported - KNOWN):
        faults.append(f"imports {name}.dll, which Windows may take from the program's folder")
    for name in sorted(named_dlls(program) - KNOWN - LOADED_BY_FLAG):
        faults.append(f"names {name}.dll, which is neither a known DLL nor one loaded from the system folder by flag")
    return faults


def check_markers(wine_run, build, marker, program):
    named = named_dlls(program)
    names = sorted((named - KNOWN) | (named & LOADED_BY_FLAG))
    tmp = tempfile.mkdtemp(prefix="kelvara-dll-search-")
    state, app, cwd = (os.path.join(tmp, d) for d in ("wine", "app", "cwd"))
    for folder in (state, app, cwd):
        os.mkdir(folder)
    exe = os.path.join(app, os.path.basename(program))
    shutil.copy(program, exe)
    for folder in (app, cwd):
        for name in names:
            shutil.copy(marker, os.path.join(folder, name + ".dll"))
    # A Wine session of its own, so the killed program cannot disturb others.
    session = dict(os.environ, KELVARA_WINE_STATE=state, KELVARA_BUILD_DIR=build)
    proc = None
    try:
        subprocess.run([wine_run, "--collect", "cmd", "/c", "exit"], env=session, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(state, "display")) as f:
            display = f.read().strip()
        env = dict(os.environ, WINEPREFIX=os.path.join(state, "prefix"), WINEARCH="win64", WINEDEBUG="+pid,+loaddll,+module",
                   HOME=os.path.join(state, "home"), DISPLAY=display,
                   WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;" + ",".join(names) + "=n,b")
        log_path = os.path.join(tmp, "loaddll.log")
        # Output to a file: Wine's helper processes would hold a pipe open.
        with open(log_path, "w") as log:
            proc = subprocess.Popen(["wine", exe], cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        loads, searches, seen = {}, [], 0
        deadline = time.monotonic() + SETTLE_LIMIT
        while time.monotonic() < deadline and proc.poll() is None:
            time.sleep(1)
            with open(log_path, errors="replace") as log:
                text = log.read().replace("\\\\", "\\")
            text = own_lines(text, "Z:" + exe.replace("/", "\\"))
            loads = {}
            for path in re.findall(r'Loaded L"([^"]+)"', text):
                loads.setdefault(base(path.rsplit("\\", 1)[-1]), set()).add(path)
            searches = re.findall(r'looking for L"([^"]+)" in L"([^"]*)"', text)
            # Its first window is up and drawn once it has loaded what that
            # needs and then gone quiet.
            if FIRST_WINDOW <= loads.keys() and len(text) == seen:
                break
            seen = len(text)
        faults = []
        if not FIRST_WINDOW <= loads.keys():
            faults.append(f"did not load {sorted(FIRST_WINDOW - loads.keys())} within {SETTLE_LIMIT} s "
                          f"(exit code {proc.poll()})")
        for name in names:
            for path in sorted(loads.get(name, ())):
                if not path.lower().startswith(SYSTEM_FOLDERS):
                    faults.append(f"loaded {path}")
        for name, folders in searches:
            outside = [f for f in folders.split(";") if f and not (f.lower() + "\\").startswith(SYSTEM_FOLDERS)]
            if base(name) in names and outside:
                faults.append(f"searched {outside} for {name}")
        for folder in (app, cwd):
            for entry in sorted(os.listdir(folder)):
                if entry.endswith(".loaded"):
                    faults.append(f"ran the marker {entry[:-len('.loaded')]} from {folder}")
        print(f"{os.path.basename(program)}: markers {names}; loaded from the system folder: "
              f"{sorted(n for n in names if n in loads)}")
        return faults
    finally:
        if proc and proc.poll() is None:
            proc.kill()
            proc.wait()
        subprocess.run([wine_run, "--stop", build], env=session, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(tmp, ignore_errors=True)


def main(argv):
    if len(argv) == 4 and argv[1] == "imports":
        faults = check_imports(argv[2], argv[3])
    elif len(argv) == 6 and argv[1] == "markers":
        faults = check_markers(*argv[2:])
    else:
        print(__doc__)
        return 2
    for fault in faults:
        print(f"FAIL {os.path.basename(argv[-1])}: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
