#!/usr/bin/env bash
# Builds the optimised tree once and runs every benchmark against its peer tools.
#   bench/run_all.sh [BUILD_DIR]     (default build/release, the tree ./run.sh uses)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
"$root/scripts/bootstrap.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >/dev/null
for bench in core search hexsave viewer_ui printing compare follow filter encoding; do
  echo "== $bench"
  "$root/bench/$bench/run.sh" "$build"
done
echo "== archive"
"$root/bench/archive/run.sh" "$build/bin"
echo "== disksearch"
"$root/bench/disksearch/run.sh" "$build"
echo "== image"
"$root/bench/image/run.sh" "$build"
