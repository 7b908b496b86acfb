#!/usr/bin/env bash
# Installs everything the project builds, tests and runs with, from Debian packages.
# Non-interactive and idempotent; the one place where packages are added.
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ make pkg-config clang libclang-rt-14-dev llvm
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # images (the stand-in host reads and writes PNG frames)
  liblodepng-dev
  # message boxes and file choosers of the Linux layer, and a display for them in tests
  libgtk-3-dev xvfb xauth
  # the LUT Manager window's toolkit (its CMake target needs Eigen and GLFW) and Mesa's software
  # OpenGL for its windows under Xvfb in tests
  libmrpt-nanogui-dev libeigen3-dev libglfw3-dev libgl1-mesa-dri
  # the desktop scaling-factor schema the toolkit reads its pixel ratio from (without it every
  # window runs at ratio 1): the LUT Manager's tests and benchmark at ratio 2
  gsettings-desktop-schemas
  # the LUT Manager's end-to-end tests: real X input, and an Xlib helper that closes a window
  xdotool libx11-dev
  # OpenCL render path on the PoCL CPU runtime
  opencl-clhpp-headers opencl-c-headers ocl-icd-opencl-dev pocl-opencl-icd clinfo
  # online library client (HTTPS, JSON listings, request signature) and its loopback test service
  libcurl4-openssl-dev nlohmann-json3-dev libcrypto++-dev python3 openssl
  # the Windows build: mingw-w64 cross compilers (posix threads), windres, GoogleTest's sources to
  # cross-build, and Wine to run its tests (the 64-bit loader, no display)
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
