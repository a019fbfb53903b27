#!/usr/bin/env bash
# The launcher starts a program again only when none of its code ran, once,
# and says so; a program that ran keeps its status, whatever it was.
#   launcher_test.sh <wine-run.sh> <build dir>
set -uo pipefail
launcher="$1"; build="$2"
state="$(mktemp -d "$build/launcher-test.XXXXXX")"
export KELVARA_WINE_STATE="$state" KELVARA_BUILD_DIR="$build"
trap '"$launcher" --stop >/dev/null 2>&1; rm -rf "$state"' EXIT
failed=0
expect() {  # <what> <condition>
  if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failed=1; fi
}

# Nothing of cmd's marks a run: it stands for a program Wine ended at once.
status=0
output="$("$launcher" --collect cmd /c exit 3 2>&1)" || status=$?
expect "a program that never ran keeps its status ($status)" '[ $status = 3 ]'
expect "it is started once more, and the output says so: $output" \
  '[ "$(grep -c "before any of its code ran; starting it once more" <<<"$output")" = 1 ]'

# This one marks its run, prints nothing and fails: it is not started again.
status=0
output="$("$launcher" --collect cmd /c 'type nul >%KELVARA_RAN_MARK% & exit 3' 2>&1)" || status=$?
expect "a program that ran keeps its status ($status)" '[ $status = 3 ]'
expect "it is not started again: $output" '! grep -q "starting it once more" <<<"$output"'
expect "its silence is reported: $output" 'grep -q "ended with status 3 and printed nothing" <<<"$output"'
exit $failed
