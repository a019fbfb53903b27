#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELVARA_BUILD:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/configure.sh" "$build" >/dev/null
cmake --build "$build"

# Two tests at a time: every test shares one Wine session, and with more at
# once on a large machine it was seen to break down late in a run.
jobs=2
status=0
# A test that fails is run again (up to three times in all) before it counts:
# under Wine a busy machine now and then loses a start-up race that has nothing
# to do with the code under test. Every run keeps its full assertions.
(cd "$build" && ctest --output-on-failure --timeout 900 -j "$jobs" --repeat until-pass:3) || status=$?
"$root/cmake/wine-run.sh" --stop "$build" || true
exit $status
