#!/usr/bin/env bash
# Sets up, builds and runs every test: the plain build, the Windows build (tests under Wine), the
# sanitizer build, a short run of each fuzz target and one brief pass of each benchmark (to prove
# they still run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="$(nproc)"
fuzz_seconds="${FUZZ_SECONDS:-20}"

echo "== plain build"
bash scripts/build.sh plain
(cd build && ctest --output-on-failure -j "$jobs")
echo "== each test program of the plain build once more, as one whole process"
python3 scripts/run_whole_tests.py build "$jobs"

echo "== Windows build (mingw-w64; tests under Wine, compared with the plain build)"
bash scripts/build.sh windows
prefix=build-windows/wineprefix
bash cmake/wine-prefix.sh start "$prefix"
trap 'bash cmake/wine-prefix.sh stop "$prefix"' EXIT
(cd build-windows && ctest --output-on-failure -j "$jobs")
bash cmake/wine-prefix.sh stop "$prefix"
trap - EXIT

echo "== sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer)"
bash scripts/build.sh asan
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs" -LE no-sanitizer)

echo "== fuzz targets (${fuzz_seconds}s each)"
bash scripts/build.sh fuzz fuzzers  # only the fuzz targets: the other stages cover the rest
for f in build-fuzz/bin/fuzz_*; do
  [ -x "$f" ] || continue
  corpus="fuzz/corpus/$(basename "$f" | sed 's/^fuzz_//')"
  mkdir -p "build-fuzz/work/$(basename "$f")"
  echo "-- $(basename "$f")"
  seeds=()
  [ -d "$corpus" ] && seeds=("$corpus")
  "$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 \
       "build-fuzz/work/$(basename "$f")" "${seeds[@]}" 2>&1 | tail -n 3
done

echo "== benchmarks (one brief pass)"
for b in build/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "-- $(basename "$b")"
  "$b" --benchmark_min_time=0.01 > /dev/null
done
echo "all tests passed"
