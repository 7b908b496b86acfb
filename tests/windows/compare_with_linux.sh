#!/usr/bin/env bash
# The Windows DLL against the Linux module: the same frame and LUT give the same pixels (CPU
# render on both), and a project saved by either build restores in the other.
#   compare_with_linux.sh LINUX_FXHOST WINDOWS_FXHOST_EXE SOURCE_DIR WORK_DIR
set -euo pipefail
linux="$1"; windows="$2"; source="$3"; work="$4"
run_windows() { "$source/cmake/wine-run.sh" "$windows" "$@"; }
win_path() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }

rm -rf "$work" && mkdir -p "$work"
# The sample frame as PAM, copied through by the Linux build (no LUT).
"$linux" render --in "$source/samples/frame.png" --out "$work/frame.pam"

for blend in 255 128; do
  "$linux" render --in "$work/frame.pam" --lut "$source/samples/warm.cube" --blend "$blend" --render cpu \
    --out "$work/linux-$blend.pam" --save-project "$work/linux-$blend.project"
  run_windows render --in "$(win_path "$work/frame.pam")" --lut "$(win_path "$source/samples/warm.cube")" \
    --blend "$blend" --render cpu --out "$(win_path "$work/windows-$blend.pam")" \
    --save-project "$(win_path "$work/windows-$blend.project")"
  cmp "$work/linux-$blend.pam" "$work/windows-$blend.pam"
  if cmp -s "$work/frame.pam" "$work/linux-$blend.pam"; then
    echo "the LUT changed nothing: the comparison would prove nothing" >&2; exit 1
  fi

  # Each build's project restored by the other, with no LUT file given.
  run_windows render --in "$(win_path "$work/frame.pam")" --project "$(win_path "$work/linux-$blend.project")" \
    --blend "$blend" --render cpu --out "$(win_path "$work/windows-from-linux-$blend.pam")"
  "$linux" render --in "$work/frame.pam" --project "$work/windows-$blend.project" --blend "$blend" --render cpu \
    --out "$work/linux-from-windows-$blend.pam"
  cmp "$work/linux-$blend.pam" "$work/windows-from-linux-$blend.pam"
  cmp "$work/linux-$blend.pam" "$work/linux-from-windows-$blend.pam"
done
echo "the Windows and Linux builds agree"
