#!/usr/bin/python3
"""Without a display, scripts/run.sh installs and starts Kelvara through
this helper: on a virtual screen it clicks kelvara_setup.exe through with
the default choices (when Kelvara is not installed yet; a folder left by an
earlier uninstall is used, as a person would answer), starts the installed
kelvara.exe, presses Start and stays until the program ends.

usage: install-headless.py <build dir> <folder of the installed program (Linux path)>
"""
import os
import subprocess
import sys
import time
from pathlib import Path

build = Path(sys.argv[1])
installed = Path(sys.argv[2])
sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))
from e2elib import MAIN, Driver, unescape, wine_path  # noqa: E402
from wizard_cases import install_with_defaults  # noqa: E402

driver = Driver(build / "kvdriver.exe", dict(os.environ))
try:
    if not (installed / "kelvara.exe").is_file():
        print("run.sh: installing Kelvara for the current user with the default choices", file=sys.stderr)
        driver.ok("spawn", wine_path(build / "kelvara_setup.exe"), wine_path(build))
        install_with_defaults(driver, launch=False, say=lambda line: print(f"run.sh: {line}", file=sys.stderr))
        answer = driver("exitcode", 60000, timeout=90)
        if answer != "ok 0":
            sys.exit(f"run.sh: the installer failed ({answer})")
    driver.ok("spawn", wine_path(installed / "kelvara.exe"), wine_path(installed))
    driver.ok("wait", MAIN, 60000, timeout=90)
    driver.ok("click", MAIN, "&Start")
    end = time.time() + 30
    while "Server started in sftp port 22" not in unescape(driver.ok("gettext", MAIN, "Edit", 0)):
        if time.time() > end:
            log = unescape(driver.ok("gettext", MAIN, "Edit", 0))
            sys.exit(f"run.sh: the server did not start listening:\n{log}")
        time.sleep(0.2)
    print(os.environ.get("KELVARA_READY_LINE", "run.sh: the server is listening"), flush=True)
    driver("exitcode", 2**31 - 1, timeout=None)
finally:
    driver.close()
