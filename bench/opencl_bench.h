// What the two OpenCL benchmarks share, so that their figures compare: the frame and LUT they
// colour and the rate they report. Their main is in opencl_bench.cpp.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "tests/opencl/test_image.h"

constexpr int kWidth = 3840, kHeight = 2160, kLutSize = 33, kBlend = 200;

// A kWidth x kHeight frame of boundary and pseudo-random values in depth.
TestImage benchmarkFrame(Depth depth);
// The kLutSize^3 LUT the frames go through.
std::vector<float> benchmarkLut();
// Reports the frames coloured so far as megapixels per second.
void reportMegapixelRate(benchmark::State& state);
