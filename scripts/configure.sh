#!/usr/bin/env bash
# Configures a build directory (default: build/) for the Windows cross build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
prefix="$(cat "${KELVARA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvara}/libssh-prefix")"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DLIBSSH_PREFIX="$prefix" >/dev/null
echo "$build"
