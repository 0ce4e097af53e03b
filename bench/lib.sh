# shellcheck shell=bash
# Sourced by the benchmark scripts of this folder. Defines functions only.

# bench_setup BUILD_DIR TARGET...: sets $root (the source tree), $build (BUILD_DIR, or
# build/release when it is empty) and $corpus (LORVANE_BENCH_DIR, or /tmp/lorvane-bench,
# where the large inputs are made once and kept), and builds TARGETs in a Release tree
# there.
bench_setup() {
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  build=${1:-$root/build/release}
  shift
  corpus=${LORVANE_BENCH_DIR:-/tmp/lorvane-bench}
  mkdir -p "$corpus"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target "$@" >/dev/null
}
