#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELVARA_BUILD:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/configure.sh" "$build" >/dev/null
cmake --build "$build"

# As many tests at once as the machine has cores. Tests that start real
# programs or load the machine run in Wine sessions of their own; the window
# tests share one display and take turns on it (see CMakeLists.txt).
jobs="$(nproc)"
status=0
(cd "$build" && ctest --output-on-failure --timeout 900 -j "$jobs") || status=$?
# ctest lists skipped tests without their reason: say it once.
/usr/bin/python3 "$root/tests/e2e/run_e2e.py" --probe | sed 's/^/test.sh: end-to-end tests: /' || true
"$root/cmake/wine-run.sh" --stop "$build" || true
exit $status
