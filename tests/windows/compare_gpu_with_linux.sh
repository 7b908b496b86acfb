#!/usr/bin/env bash
# The Windows DLL's OpenCL path against the Linux module's: the same frames and LUTs give the same
# bytes. 8-bit frames go through each build's fxhost (PAM, Blend 255 and 128); 16-bit and float
# frames through each build's gpu_frames, which writes its inputs, outputs and LUT files into a
# folder: the two folders must hold the same files with the same bytes.
#   compare_gpu_with_linux.sh LINUX_BUILD WINDOWS_FXHOST_EXE WINDOWS_GPU_FRAMES_EXE WINDOWS_DLL SOURCE_DIR WORK_DIR
set -euo pipefail
linux_build="$1"; fxhost_exe="$2"; gpu_frames_exe="$3"; dll="$4"; source="$5"; work="$6"
run_windows() { "$source/cmake/wine-run.sh" "$@"; }
win_path() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }
for program in "$linux_build/bin/fxhost" "$linux_build/bin/gpu_frames"; do
  [ -x "$program" ] || { echo "$program is missing: build the Linux build first" >&2; exit 1; }
done

rm -rf "$work" && mkdir -p "$work/linux" "$work/windows"
"$linux_build/bin/fxhost" render --in "$source/samples/frame.png" --out "$work/frame.pam"
for blend in 255 128; do
  "$linux_build/bin/fxhost" render --in "$work/frame.pam" --lut "$source/samples/warm.cube" --blend "$blend" \
    --render gpu --out "$work/linux-$blend.pam"
  run_windows "$fxhost_exe" render --in "$(win_path "$work/frame.pam")" \
    --lut "$(win_path "$source/samples/warm.cube")" --blend "$blend" --render gpu \
    --out "$(win_path "$work/windows-$blend.pam")"
  cmp "$work/linux-$blend.pam" "$work/windows-$blend.pam"
  if cmp -s "$work/frame.pam" "$work/linux-$blend.pam"; then
    echo "the LUT changed nothing: the comparison would prove nothing" >&2; exit 1
  fi
done

"$linux_build/bin/gpu_frames" "$linux_build/lib/KolvanePlugin.so" "$work/linux"
run_windows "$gpu_frames_exe" "$(win_path "$dll")" "$(win_path "$work/windows")"
diff <(cd "$work/linux" && ls) <(cd "$work/windows" && ls)
for file in "$work/linux"/*; do
  case "$file" in
    *.cube) diff --strip-trailing-cr "$file" "$work/windows/$(basename "$file")" ;;  # text files: CRLF on Windows
    *) cmp "$file" "$work/windows/$(basename "$file")" ;;
  esac
done
echo "the Windows and Linux OpenCL paths agree on $(ls "$work/linux" | grep -c '\.out$') deep frames and 2 8-bit frames"
