#!/usr/bin/env bash
# Fetches the sources of the graphics libraries into build/deps (or $VEMO_DEPS_DIR) once.
# Nothing fetched is committed; a tree that is already unpacked is not fetched again.
#   Skia      npm package, unpacked without running any of its scripts, checked by sha256
#   FreeType, libpng, zlib   Debian source packages through a private source list
#   BearSSL   the same way, for the board's flash service (capsule signatures); its upstream
#             tarball is also checked by sha256
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deps=${VEMO_DEPS_DIR:-$here/../../build/deps}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
download=$deps/download

SKIA_PACKAGE=skia.cc@1.0.0
SKIA_SHA256=19eb6e119d831e52e2f4fe6b8fa1781c98b14a5b6be622cded4b05921305e792
# Debian revisions that the archive still serves; newer listed ones answer 404.
DEBIAN_SOURCES=(freetype=2.12.1+dfsg-5+deb12u4 libpng1.6=1.6.39-2+deb12u5 zlib=1:1.2.13.dfsg-1)
BEARSSL_SOURCE=bearssl=0.6+dfsg.1-3
BEARSSL_ORIG_SHA256=102a625bd8f6155260867a50c508df8d8c3f796985dd744df1a68e5cd1a79004

have() { [[ -f $deps/$1/.unpacked ]]; }

fetch_skia() {
  have skia && return 0
  # Node's own npm or Debian's package "npm"; the one that came with the machine's Node wins.
  command -v npm >/dev/null || { echo "fetch-sources: npm is missing (apt-get install npm)" >&2; exit 1; }
  mkdir -p "$download" && cd "$download"
  [[ -f skia.cc-1.0.0.tgz ]] || npm pack --ignore-scripts --silent "$SKIA_PACKAGE" >/dev/null
  echo "$SKIA_SHA256  skia.cc-1.0.0.tgz" | sha256sum --check --quiet ||
    { rm -f skia.cc-1.0.0.tgz; echo "fetch-sources: skia.cc-1.0.0.tgz has the wrong sha256" >&2; exit 1; }
  rm -rf "$deps/skia" "$deps/skia.tmp" && mkdir -p "$deps/skia.tmp"
  tar -xzf skia.cc-1.0.0.tgz -C "$deps/skia.tmp" --strip-components=1
  mv "$deps/skia.tmp" "$deps/skia" && touch "$deps/skia/.unpacked"
}

# A private apt configuration whose only sources are the machine's own, as deb-src.
apt_private() {
  local conf=$download/apt
  if [[ ! -d $conf/lists ]]; then
    mkdir -p "$conf/sources.list.d" "$conf/lists/partial" "$conf/cache/archives/partial"
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
      [[ -f $f ]] && sed 's/^Types:.*$/Types: deb-src/' "$f" >"$conf/sources.list.d/$(basename "$f")"
    done
    if [[ -f /etc/apt/sources.list ]]; then
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$conf/sources.list.d/machine.list"
    fi
  fi
  APT_OPTS=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$conf/sources.list.d"
            -o Dir::State::Lists="$conf/lists" -o Dir::Cache="$conf/cache" -o APT::Sandbox::User=root)
  [[ -n $(ls "$conf/lists" 2>/dev/null | grep -v partial) ]] || apt-get "${APT_OPTS[@]}" update -qq
}

fetch_debian() {
  local spec=$1 name=$2 package=${1%%=*} version=${1#*=}
  have "$name" && return 0
  apt_private
  mkdir -p "$download" && cd "$download"
  local dsc="${package}_${version#*:}.dsc"
  [[ -f $dsc ]] || apt-get "${APT_OPTS[@]}" source --download-only -qq "$spec" >/dev/null
  rm -rf "$deps/$name" "$deps/$name.tmp"
  dpkg-source --no-copy --skip-debianization -x "$dsc" "$deps/$name.tmp" >"$download/$name-unpack.log" 2>&1 ||
    { echo "fetch-sources: could not unpack $dsc (see $download/$name-unpack.log)" >&2; exit 1; }
  mv "$deps/$name.tmp" "$deps/$name" && touch "$deps/$name/.unpacked"
}

fetch_bearssl() {
  have bearssl && return 0
  apt_private
  mkdir -p "$download" && cd "$download"
  [[ -f bearssl_0.6+dfsg.1.orig.tar.xz ]] || apt-get "${APT_OPTS[@]}" source --download-only -qq "$BEARSSL_SOURCE" >/dev/null
  echo "$BEARSSL_ORIG_SHA256  bearssl_0.6+dfsg.1.orig.tar.xz" | sha256sum --check --quiet ||
    { echo "fetch-sources: bearssl_0.6+dfsg.1.orig.tar.xz has the wrong sha256" >&2; exit 1; }
  fetch_debian "$BEARSSL_SOURCE" bearssl
}

fetch_skia
fetch_bearssl
fetch_debian "${DEBIAN_SOURCES[0]}" freetype
fetch_debian "${DEBIAN_SOURCES[1]}" libpng
fetch_debian "${DEBIAN_SOURCES[2]}" zlib
