#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and starts it: ./run.sh [ARGS]
set -euo pipefail
cd "$(dirname "$0")"
./scripts/bootstrap.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target lorvane_all >&2
exec build/release/bin/lorvane "$@"
