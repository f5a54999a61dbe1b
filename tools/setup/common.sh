# Shared by ./run, ./test and ./bench: progress lines, one-line failures, the two builds.

step() { printf '== %s\n' "$*"; }
die() { printf '%s: %s\n' "$(basename "$0")" "$*" >&2; exit 1; }

install_dependencies() {
  tools/setup/install-deps.sh || die "could not install the packages in tools/setup/packages.txt"
  tools/setup/fetch-sources.sh || die "could not fetch the sources of the graphics libraries"
}

# quiet LOG COMMAND...: runs a command with its output in LOG; on failure shows the tail and stops.
quiet() {
  local log=$1; shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    die "failed: $* (full output in $log)"
  fi
}

build_firmware() {
  step "building the firmware"
  mkdir -p build
  if [[ ! -f build/fw/build.ninja ]]; then
    quiet build/fw-configure.log cmake -S . -B build/fw -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE=cmake/firmware-toolchain.cmake -DVEMO_OUTPUT_DIR="$PWD/build/firmware"
  fi
  quiet build/fw-build.log cmake --build build/fw
}

build_host() {
  step "building the host tests"
  mkdir -p build
  if [[ ! -f build/host/build.ninja ]]; then
    quiet build/host-configure.log cmake -S . -B build/host -G Ninja
  fi
  quiet build/host-build.log cmake --build build/host
}

build_fuzz() {
  step "building the fuzz targets"
  mkdir -p build
  if [[ ! -f build/fuzz/build.ninja ]]; then
    quiet build/fuzz-configure.log env CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DVEMO_FUZZ=ON
  fi
  quiet build/fuzz-build.log cmake --build build/fuzz
}
