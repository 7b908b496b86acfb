#!/usr/bin/env bash
# Sets up, builds and does the main job: renders the sample frame through the sample LUT with the
# plug-in loaded in the stand-in host. Output: build/sample-out.png
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh plain
./build/bin/fxhost render --in samples/frame.png --lut samples/warm.cube --out build/sample-out.png --render cpu "$@"
echo "rendered build/sample-out.png"
