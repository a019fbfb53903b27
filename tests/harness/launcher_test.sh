#!/usr/bin/env bash
# The launcher starts a program again only when none of its code ran, once,
# and says so; a program that ran keeps its status, whatever it was. It ends
# only its own session's processes, and starts a new session, saying so, when
# that session's Wine services were ended from outside.
#   launcher_test.sh <wine-run.sh> <build dir>
set -uo pipefail
launcher="$1"; build="$2"
. "$(dirname "$0")/own_session.sh"

# Nothing of cmd's marks a run: it stands for a program Wine ended at once.
status=0
output="$("$launcher" --collect cmd /c exit 3 2>&1)" || status=$?
expect "a program that never ran keeps its status ($status)" '[ $status = 3 ]'
expect "it is started once more, and the output says so: $output" \
  '[ "$(grep -c "before any of its code ran; starting it once more" <<<"$output")" = 1 ]'

# Wine cannot load this one, and its start.exe says only that: it never ran.
status=0
output="$("$launcher" --collect no-such-program 2>&1)" || status=$?
expect "a program Wine could not load keeps its status ($status)" '[ $status = 1 ]'
expect "it is started once more too: $output" \
  '[ "$(grep -c "before any of its code ran; starting it once more" <<<"$output")" = 1 ]'

# This one marks its run, prints nothing and fails: it is not started again.
status=0
output="$("$launcher" --collect cmd /c 'type nul >%KELVARA_RAN_MARK% & exit 3' 2>&1)" || status=$?
expect "a program that ran keeps its status ($status)" '[ $status = 3 ]'
expect "it is not started again: $output" '! grep -q "starting it once more" <<<"$output"'
expect "its silence is reported: $output" 'grep -q "ended with status 3 and printed nothing" <<<"$output"'

# A process that holds this session's prefix variable and looks like a Windows
# program, in our root or (as in a second checkout in a chroot that shares
# /proc and whose build tree has the same path) in another root.
hold() {  # <root>
  local chroot=()
  [ "$(id -u)" = 0 ] || chroot=(unshare -r)
  WINEPREFIX="$state/prefix" "${chroot[@]}" /usr/bin/python3 -c \
    'import os, sys, time; os.chroot(sys.argv[1]); os.chdir("/"); time.sleep(300)' "$1" held.exe &
}
foreign_root="$(mktemp -d "$build/launcher-root.XXXXXX")"
hold "$foreign_root"; foreign=$!
hold /; own=$!
sleep 1
expect "the process in another root has left our root" '! [ /proc/$foreign/root -ef / ]'
"$launcher" --stop >/dev/null 2>&1
status=0; wait $own || status=$?
expect "the session's stop ends its own process ($status)" '[ $status = 137 ]'
expect "it leaves the other root's process with the same prefix alone" 'kill -0 $foreign 2>/dev/null'
kill $foreign 2>/dev/null; wait $foreign 2>/dev/null; rmdir "$foreign_root"

# Every process of the session killed from outside, its server left running.
"$launcher" --collect cmd /c exit 0 >/dev/null 2>&1
output="$("$launcher" --collect cmd /c exit 0 2>&1)"
expect "a live session is kept: $output" '! grep -q "new session" <<<"$output"'
for pid in $(pgrep -f '\.exe'); do
  tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$state/prefix" && kill -9 "$pid"
done
status=0
output="$(KELVARA_COLLECT_LIMIT=60 "$launcher" --collect cmd /c exit 5 2>&1)" || status=$?
expect "after its services were ended, a program runs in a new session ($status)" '[ $status = 5 ]'
expect "the launcher says so: $output" \
  'grep -q "the Wine services of $state ended; starting a new session" <<<"$output"'
exit $failed
