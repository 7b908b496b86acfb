#!/usr/bin/env bash
# Configures and builds one build directory, all of it or the targets named:
# scripts/build.sh [plain|asan|fuzz|windows] [target...]
# windows: cross-compiled with mingw-w64, compared with the plain build in build/ by its tests.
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
  windows) dir=build-windows; args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DKOLVANE_LINUX_BUILD="$PWD/build") ;;
  *) echo "usage: $0 [plain|asan|fuzz|windows] [target...]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${args[@]}" > /dev/null
cmake --build "$dir" -j "$jobs" ${targets[@]:+--target "${targets[@]}"}
