#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian machine:
# the cross compiler, Wine, Xvfb, the test clients, and a static libssh for
# mingw built once into a cache outside the work tree. Quick when all is present.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
LIBSSH_VERSION=0.10.6
CACHE_ROOT="${KELVARA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvara}"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64 mingw-w64-tools
  wine wine64 xvfb xauth x11-utils openssh-client openssh-server python3-paramiko
  imagemagick xdotool libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev
  libz-mingw-w64-dev googletest dpkg-dev iproute2 fonts-dejavu-core fonts-wine
  fp-utils)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The cache key holds the version and the project's own libssh patches.
patch_hash=$(cat "$here"/libssh-patches/*.patch 2>/dev/null | sha256sum | cut -c1-12)
LIBSSH_PREFIX="$CACHE_ROOT/libssh-$LIBSSH_VERSION-$patch_hash"
if [ ! -f "$LIBSSH_PREFIX/lib/libssh.a" ]; then
  # apt-get source needs a deb-src entry: derive it from the machine's own Debian entry.
  if ! apt-cache showsrc libssh 2>/dev/null | grep -q "^Version: $LIBSSH_VERSION"; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -n '/^Types:/,/^$/p' /etc/apt/sources.list.d/debian.sources | sed 's/^Types:.*/Types: deb-src/' \
        | $SUDO tee /etc/apt/sources.list.d/kelvara-deb-src.sources >/dev/null
    else
      grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
        | $SUDO tee /etc/apt/sources.list.d/kelvara-deb-src.list >/dev/null
    fi
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # Newest Debian revision of the version first; a mirror may lack one of them.
  fetched=""
  for v in $(apt-cache showsrc libssh | sed -n "s/^Version: \($LIBSSH_VERSION-.*\)/\1/p" | sort -rV); do
    if (cd "$work" && apt-get source -qq --download-only "libssh=$v" >/dev/null 2>&1); then fetched=$v; break; fi
    rm -f "$work"/libssh_*
  done
  [ -n "$fetched" ] || { echo "setup: cannot fetch the libssh $LIBSSH_VERSION source package" >&2; exit 1; }
  (cd "$work" && dpkg-source -x libssh_*.dsc src >/dev/null 2>&1)
  srcdir="$work/src"
  for p in "$here"/libssh-patches/*.patch; do
    [ -f "$p" ] || continue
    patch -d "$srcdir" -p1 -s < "$p"
  done
  cmake -S "$srcdir" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/../cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$LIBSSH_PREFIX.tmp" \
    -DWITH_GCRYPT=ON -DWITH_ZLIB=ON -DBUILD_SHARED_LIBS=OFF -DWITH_EXAMPLES=OFF \
    -DUNIT_TESTING=OFF -DWITH_GSSAPI=OFF -DWITH_SERVER=ON >/dev/null
  cmake --build "$work/build" >/dev/null
  rm -rf "$LIBSSH_PREFIX.tmp"
  cmake --install "$work/build" >/dev/null
  mkdir -p "$CACHE_ROOT"
  rm -rf "$LIBSSH_PREFIX"
  mv "$LIBSSH_PREFIX.tmp" "$LIBSSH_PREFIX"
  [ -d "$LIBSSH_PREFIX/lib" ] || mv "$LIBSSH_PREFIX/lib64" "$LIBSSH_PREFIX/lib" 2>/dev/null || true
  echo "setup: libssh $LIBSSH_VERSION built into $LIBSSH_PREFIX"
fi
echo "$LIBSSH_PREFIX" > "$CACHE_ROOT/libssh-prefix"
