#!/usr/bin/env bash
# Configures and builds one build directory, all of it or the targets named:
# scripts/build.sh [plain|asan|fuzz] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-plain}"
shift || true
targets=("$@")
jobs="$(nproc)"
case "$kind" in
  plain) dir=build;      args=() ;;
  asan)  dir=build-asan; args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKOLVANE_SANITIZE=ON -DKOLVANE_BENCH=OFF) ;;
  fuzz)  dir=build-fuzz; args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKOLVANE_FUZZ=ON -DKOLVANE_BENCH=OFF) ;;
  *) echo "usage: $0 [plain|asan|fuzz] [target...]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${args[@]}" > /dev/null
cmake --build "$dir" -j "$jobs" ${targets[@]:+--target "${targets[@]}"}
