#!/usr/bin/env bash
# A test program that is not a window test and shows a window fails, naming
# itself and the window; a window test may show one. Runs in a Wine session of
# its own, so the probe's window never reaches the shared display.
#   window_guard_test.sh <wine-run.sh> <build dir> <probe.exe>
set -uo pipefail
launcher="$1"; build="$2"; probe="$3"
. "$(dirname "$0")/own_session.sh"

status=0
output="$(KELVARA_OUTSIDE_DISPLAY_LOCK=1 "$launcher" --collect "$probe" 2>&1)" || status=$?
expect "outside the display lock, a shown window fails the program ($status)" '[ $status != 0 ]'
expect "the failure names the program and the window: $output" \
  'grep -q "window_guard_probe.exe is not a window test, but it showed the window \"guard probe\"" <<<"$output"'
expect "the test that showed it is the one that failed" 'grep -q "FAILED  \] WindowGuardProbe.ShowsAWindow" <<<"$output"'

status=0
output="$(env -u KELVARA_OUTSIDE_DISPLAY_LOCK "$launcher" --collect "$probe" 2>&1)" || status=$?
expect "a window test may show a window ($status): $output" '[ $status = 0 ]'
exit $failed
