#!/usr/bin/python3
"""Runs one end-to-end case of kelvara.exe inside a private network namespace.

usage: run_e2e.py --build <build dir> --source <source dir> <case>
       run_e2e.py --probe   (says why the cases cannot run here, if they cannot)
Exit code 0 passed, 1 failed, 77 skipped (no namespace available).
"""
import argparse
import os
import subprocess
import sys
import traceback

SKIP = 77
MARK = "KELVARA_E2E_NAMESPACE"
# Set by .ci/run: there a namespace that cannot be made fails the case.
REQUIRED = "KELVARA_E2E_REQUIRED"
# A mount namespace too, so that a case may mount a folder read-only.
UNSHARE = ["unshare", "-n", "-m"]
LOOPBACK_UP = ["ip", "link", "set", "lo", "up"]
# In a network namespace of its own every case's Xvfb takes display 0, and
# names its socket and its compiled keymap (server-0.xkm) after it in folders
# all cases share: one case's Xvfb would read or delete another's keymap and
# end with "Failed to activate virtual core keyboard". Each case gets its own.
X_FOLDERS = {"/tmp/.X11-unix": "1777", "/var/lib/xkb": "755"}


def namespace_refusal():
    """Why a case cannot have its private namespaces here, or None: the very
    unshare that runs the case, tried once with only its first step in it."""
    try:
        probe = subprocess.run([*UNSHARE, *LOOPBACK_UP], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True)
    except FileNotFoundError:
        return "unshare (util-linux) is not installed"
    if probe.returncode == 0:
        return None
    if os.geteuid() != 0:
        return "end-to-end tests need root for a private network namespace (port 22)"
    return f"a private network and mount namespace cannot be made here: {probe.stderr.strip()}"


def require_namespace():
    """Returns when the namespaces can be made; otherwise ends this process:
    skipped with the reason, or failed where they are required."""
    refusal = namespace_refusal()
    if refusal is None:
        return
    if os.environ.get(REQUIRED) == "1":
        print(f"FAIL: {refusal} ({REQUIRED} is set: the end-to-end tests must run here)")
        sys.exit(1)
    print(f"SKIP: {refusal}")
    sys.exit(SKIP)


def enter_namespace(argv):
    """Re-runs this script in a new network namespace with loopback up."""
    env = dict(os.environ, **{MARK: "1"})
    os.execvpe(UNSHARE[0], [*UNSHARE, sys.executable, *argv], env)


def main():
    if sys.argv[1:] == ["--probe"]:
        require_namespace()
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("case")
    args = parser.parse_args()
    if os.environ.get(MARK) != "1":
        require_namespace()
        # The build's Wine prefix must exist before it is copied. Wine's desktop
        # process, started from here, lives on with the shared session: it must
        # not hold ctest's output pipe open.
        subprocess.run([os.path.join(args.source, "cmake", "wine-run.sh"), "--collect",
                        os.path.join(args.build, "kvdriver.exe")],
                       input="quit\n", text=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                       env=dict(os.environ, KELVARA_BUILD_DIR=args.build))
        enter_namespace([os.path.abspath(__file__), *sys.argv[1:]])
    subprocess.run(LOOPBACK_UP, check=True)
    for folder, mode in X_FOLDERS.items():
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"mode={mode},size=16m", "tmpfs", folder], check=True)

    sys.dont_write_bytecode = True  # nothing left in the source tree
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import cases
    import installer_cases
    import wizard_cases
    from e2elib import Failure, World

    case = None
    for module in (cases, installer_cases, wizard_cases):
        case = case or getattr(module, "case_" + args.case, None)
    if case is None:
        print(f"no such case: {args.case}")
        return 1
    try:
        world = World(args.build, args.case)
    except Exception:
        traceback.print_exc()
        return 1
    try:
        case(world)
        print(f"PASS {args.case}")
        return 0
    except Failure as failure:
        print(f"FAIL {args.case}: {failure}")
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    finally:
        world.close()


if __name__ == "__main__":
    sys.exit(main())
