#!/usr/bin/env bash
# Render speed against ffmpeg's lut3d filter on the same raw 3840x2160 frame and the same 33^3 LUT
# (samples/frame.png scaled up, samples/warm.cube), in interleaved pairs:
#   cpu-1  the CPU choice with the host's iterator on one thread   vs lut3d trilinear, one thread
#   cpu-N  the CPU choice with the iterator on all cores           vs lut3d trilinear, all cores
#   opencl the OpenCL choice (PoCL, upload and read-back included) vs lut3d tetrahedral, all cores
# ffmpeg's time per frame is (the lut3d run - the same run with -vf null) / frames, on raw rgba
# input (which lut3d takes without conversion) written to -f null. Ours is the steady-state RENDER
# through the stand-in host at Blend 255 (build/bin/render_frames). Prints each pair's ffmpeg/ours
# ratio and the medians; a ratio above 1 means the plug-in is faster. The host's own share of a
# frame (check-out copy and loop, measured with no render choice) is printed separately.
#
#   bash bench/compare_ffmpeg.sh [build-dir] [pairs]     (default: build, 11 pairs)
#
# It installs nothing: it needs ffmpeg on PATH (Debian's ffmpeg package) and a plain build.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
pairs="${2:-11}"
frames=100
ours_frames=20
width=3840
height=2160
cores="$(nproc)"
lut="$PWD/samples/warm.cube"
render_frames="$build/bin/render_frames"

command -v ffmpeg > /dev/null || { echo "compare_ffmpeg: ffmpeg is not on PATH (Debian: apt-get install ffmpeg)" >&2; exit 2; }
[ -x "$render_frames" ] || { echo "compare_ffmpeg: $render_frames is missing: build the plain build first" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
frame="$work/frame.rgba"
ffmpeg -hide_banner -loglevel error -y -i samples/frame.png -vf "scale=${width}:${height}:flags=bicubic" \
  -pix_fmt rgba -f rawvideo "$frame"

now() { date +%s.%N; }

# Seconds of one ffmpeg run over the frame repeated $frames times through the filter $1.
ffmpeg_seconds() {
  local filter="$1" threads="$2" start
  start="$(now)"
  ffmpeg -hide_banner -loglevel error -threads "$threads" -filter_threads "$threads" \
    -f rawvideo -pix_fmt rgba -s "${width}x${height}" -stream_loop $((frames - 1)) -i "$frame" \
    -vf "$filter" -f null - < /dev/null
  awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.6f", b - a }'
}

# ffmpeg's milliseconds per frame of lut3d with interpolation $1 on $2 threads.
ffmpeg_ms() {
  local with without
  with="$(ffmpeg_seconds "lut3d=file=${lut}:interp=$1" "$2")"
  without="$(ffmpeg_seconds null "$2")"
  awk -v a="$with" -v b="$without" -v n="$frames" 'BEGIN { printf "%.3f", (a - b) * 1000 / n }'
}

ours_ms() {
  "$render_frames" --frame "$frame" --width "$width" --height "$height" --lut "$lut" \
    --render "$1" --threads "$2" --frames "$ours_frames" --warmup 3 --blend 255
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

configs=("cpu-1 trilinear 1 cpu 1" "cpu-N trilinear $cores cpu 0" "opencl tetrahedral $cores opencl 0")
echo "frame ${width}x${height}, LUT $(basename "$lut"), $cores cores, $pairs pairs; load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-7s %4s %12s %12s %8s\n' config pair "ffmpeg ms" "ours ms" ratio
for ((pair = 1; pair <= pairs; pair++)); do
  for config in "${configs[@]}"; do
    read -r name interp threads render iterate <<< "$config"
    theirs="$(ffmpeg_ms "$interp" "$threads")"
    ours="$(ours_ms "$render" "$iterate")"
    ratio="$(awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "%.3f", a / b }')"
    printf '%-7s %4d %12s %12s %8s\n' "$name" "$pair" "$theirs" "$ours" "$ratio"
    echo "$name $theirs $ours $ratio" >> "$work/results"
  done
done

host_share="$(for _ in 1 2 3; do ours_ms none 0; done | median)"
echo
echo "medians ($pairs pairs; load at end: $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '%-7s %12s %12s %8s\n' config "ffmpeg ms" "ours ms" ratio
for config in "${configs[@]}"; do
  read -r name _ <<< "$config"
  printf '%-7s %12s %12s %8s\n' "$name" \
    "$(awk -v n="$name" '$1 == n { print $2 }' "$work/results" | median)" \
    "$(awk -v n="$name" '$1 == n { print $3 }' "$work/results" | median)" \
    "$(awk -v n="$name" '$1 == n { print $4 }' "$work/results" | median)"
done
echo "the stand-in host's own share of a frame (no render choice): $host_share ms"
