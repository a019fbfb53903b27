#!/usr/bin/python3
"""Runs one end-to-end case of kelvara.exe inside a private network namespace.

usage: run_e2e.py --build <build dir> --source <source dir> <case>
Exit code 0 passed, 1 failed, 77 skipped (no namespace available).
"""
import argparse
import os
import subprocess
import sys
import traceback

SKIP = 77
MARK = "KELVARA_E2E_NAMESPACE"


def enter_namespace(argv):
    """Re-runs this script in a new network namespace with loopback up."""
    if os.geteuid() != 0:
        print("SKIP: end-to-end tests need root for a private network namespace (port 22)")
        sys.exit(SKIP)
    probe = subprocess.run(["unshare", "-n", "true"], stderr=subprocess.PIPE, text=True)
    if probe.returncode != 0:
        print(f"SKIP: network namespaces are not available here: {probe.stderr.strip()}")
        sys.exit(SKIP)
    env = dict(os.environ, **{MARK: "1"})
    # A mount namespace too, so that a case may mount a folder read-only.
    os.execvpe("unshare", ["unshare", "-n", "-m", sys.executable, *argv], env)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("case")
    args = parser.parse_args()
    if os.environ.get(MARK) != "1":
        # The build's Wine prefix must exist before it is copied. Wine's desktop
        # process, started from here, lives on with the shared session: it must
        # not hold ctest's output pipe open.
        subprocess.run([os.path.join(args.source, "cmake", "wine-run.sh"), os.path.join(args.build, "kvdriver.exe")],
                       input="quit\n", text=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                       env=dict(os.environ, KELVARA_BUILD_DIR=args.build))
        enter_namespace([os.path.abspath(__file__), *sys.argv[1:]])
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)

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
