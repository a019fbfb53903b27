# Sourced by the launcher's own tests (after launcher= and build= are set): a
# Wine session of the test's own in the build tree, ended and removed when the
# test ends, and expect <what> <condition>, which sets failed=1 when it fails.
state="$(mktemp -d "$build/$(basename "$0" .sh).XXXXXX")"
export KELVARA_WINE_STATE="$state" KELVARA_BUILD_DIR="$build"
trap '"$launcher" --stop >/dev/null 2>&1; rm -rf "$state"' EXIT
failed=0
expect() {
  if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failed=1; fi
}
