// The OpenCL C text of the three LUT kernels, built once per process for the chosen device.
#pragma once

// One program holding "kVignetteCL8u", "kVignetteCL16u" and "kVignetteCL32f". Each takes, in order:
// srcImg, dstImg, height, rowBytes, p_LUT, p_LutSize, p_InputRange0, p_InputRange1 (the width of
// the input range), p_Blend. Pixels are four channels in the order alpha, red, green, blue.
extern const char kLutKernelSource[];

// "kVignetteCL8u" colours this many consecutive pixels of a row per work item, over all
// rowBytes / 4 pixels of each row; the other two kernels colour one pixel per work item.
constexpr int kPixelsPerWorkItem8u = 16;
