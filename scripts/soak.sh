#!/usr/bin/env bash
# Runs the whole test suite again and again on a built tree, to show it passes
# every time, also on a busy machine.
#
#   scripts/soak.sh [-n runs] [-j jobs] [-b second-build-dir]
#
# -n  how many runs (default 10)
# -j  tests at once (default: the machine's cores)
# -b  during each run, a second copy of the suite runs beside it from a build
#     tree of its own (configured and built here first), as on a shared CI
#     machine
#
# The build tree is $KELVARA_BUILD or build/; build it first (scripts/test.sh
# does). Each run's ctest output goes to <build>/soak/<time>/run-N.log (the
# second copy's to run-N-beside.log); one line a run says what failed and how
# many programs Wine lost before they ran and the tests started once more
# ("started once more" notices in ctest's full log of the run, which is kept
# as run-N-full.log). The exit status is 1 when any run failed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KELVARA_BUILD:-$root/build}"
runs=10
jobs="$(nproc)"
beside=""
while getopts "n:j:b:" option; do
  case "$option" in
    n) runs="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    b) beside="$OPTARG" ;;
    *) sed -n '2,17p' "$0" >&2; exit 2 ;;
  esac
done
[ -f "$build/CMakeCache.txt" ] || { echo "soak.sh: no build tree in $build; run scripts/test.sh first" >&2; exit 2; }

if [ -n "$beside" ]; then
  "$root/scripts/configure.sh" "$beside" >/dev/null
  cmake --build "$beside" >/dev/null
fi

logs="$build/soak/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$logs"

# The names of the tests a ctest output lists as failed, on one line.
failed_tests() {
  sed -n '/The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \(.*\) ([^)]*)$/\1/p' "$1" | tr '\n' ' '
}

# suite <build> <log>: one whole run; ctest's full log (every test's output,
# also of those that passed) is kept beside <log>.
suite() {
  local status=0
  (cd "$1" && ctest --output-on-failure --timeout 900 -j "$jobs") >"$2" 2>&1 || status=$?
  cp "$1/Testing/Temporary/LastTest.log" "${2%.log}-full.log" 2>/dev/null || true
  return $status
}

# How many programs a run started once more because Wine lost them before
# they ran (the launcher, a test's own copies and the window driver say so).
# The launcher's own test makes such a start on purpose: it does not count.
retries() {
  local full="${1%.log}-full.log"
  [ -f "$full" ] || { echo "no full log:"; return; }
  awk '/^[0-9]+\/[0-9]+ Testing: / { test = $3 }
       /once more/ && test != "launcher_starts_again_only_what_never_ran" { n++ }
       END { print n + 0 }' "$full"
}

red=0
for run in $(seq 1 "$runs"); do
  started=$(date +%s)
  other=""
  if [ -n "$beside" ]; then
    suite "$beside" "$logs/run-$run-beside.log" &
    other=$!
  fi
  status=0
  suite "$build" "$logs/run-$run.log" || status=$?
  beside_status=0
  [ -z "$other" ] || wait "$other" || beside_status=$?
  summary="$(grep -m1 'tests passed' "$logs/run-$run.log" || echo 'no summary')"
  line="run $run: $summary, $(($(date +%s) - started)) s, $(retries "$logs/run-$run.log") started once more"
  [ $status = 0 ] || { line+="; failed: $(failed_tests "$logs/run-$run.log")"; red=1; }
  if [ -n "$beside" ]; then
    line+="; beside: $(grep -m1 'tests passed' "$logs/run-$run-beside.log" || echo 'no summary'),"
    line+=" $(retries "$logs/run-$run-beside.log") started once more"
    [ $beside_status = 0 ] || { line+="; failed: $(failed_tests "$logs/run-$run-beside.log")"; red=1; }
  fi
  echo "$line" | tee -a "$logs/summary.txt"
done
"$root/cmake/wine-run.sh" --stop "$build" || true
[ -z "$beside" ] || "$root/cmake/wine-run.sh" --stop "$beside" || true
echo "soak.sh: logs in $logs"
exit $red
