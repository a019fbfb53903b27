#!/usr/bin/python3
"""Where the private namespaces of the end-to-end cases cannot be made, a case
is skipped with the reason, or fails where they are required (.ci/run); where
they can, it goes on. unshare is a stand-in found first on PATH."""
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.dont_write_bytecode = True
sys.path.insert(0, str(HERE))
import run_e2e  # noqa: E402

REFUSAL = "unshare: cannot change root filesystem propagation: Invalid argument"
# As in a chroot whose root is not a mount point: a network namespace alone
# can be made, not one with its own mounts.
CHROOT_UNSHARE = f"""#!/bin/sh
for option in "$@"; do
  [ "$option" = -m ] && {{ echo "{REFUSAL}" >&2; exit 1; }}
done
exit 0
"""
WORKING_UNSHARE = """#!/bin/sh
exit 0
"""


class NamespaceProbe(unittest.TestCase):
    def setUp(self):
        self.bin = tempfile.TemporaryDirectory(prefix="kelvara-probe-")
        self.addCleanup(self.bin.cleanup)

    def fake_unshare(self, script):
        unshare = Path(self.bin.name) / "unshare"
        unshare.write_text(script)
        unshare.chmod(0o755)
        return dict(os.environ, PATH=f"{self.bin.name}:{os.environ['PATH']}")

    def run_case(self, env):
        # The probe comes before anything of the build is touched.
        return subprocess.run([sys.executable, str(HERE / "run_e2e.py"), "--build", "/nonexistent",
                               "--source", "/nonexistent", "gate"], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, timeout=60)

    def test_refused_namespace_skips_or_fails_where_required(self):
        env = self.fake_unshare(CHROOT_UNSHARE)
        env.pop(run_e2e.REQUIRED, None)
        for required, code, verdict in ((None, run_e2e.SKIP, "SKIP:"), ("1", 1, "FAIL:")):
            with self.subTest(required=required):
                if required:
                    env[run_e2e.REQUIRED] = required
                result = self.run_case(env)
                self.assertEqual(result.returncode, code, result.stdout)
                self.assertTrue(result.stdout.startswith(verdict), result.stdout)
                if os.geteuid() == 0:
                    self.assertIn(REFUSAL, result.stdout)

    def test_namespace_that_can_be_made_passes_the_probe(self):
        env = self.fake_unshare(WORKING_UNSHARE)
        saved = os.environ["PATH"]
        os.environ["PATH"] = env["PATH"]
        try:
            self.assertIsNone(run_e2e.namespace_refusal())
        finally:
            os.environ["PATH"] = saved


if __name__ == "__main__":
    unittest.main()
