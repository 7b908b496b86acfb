// Moving test frames in and out of the stand-in host's worlds, and choosing a LUT through it.
#pragma once

#include <string>

#include "host/standin/standin.h"
#include "tests/opencl/test_image.h"

standin::Depth hostDepth(Depth depth);

// Copies every pixel of from into world (same size and depth).
void copyPixels(const TestImage& from, standin::World& world);
// The pixels of world as a packed top-down image.
TestImage pixelsOf(const standin::World& world);

// Presses "Choose LUT File" with the file dialog answering path; "" on success, else what went wrong.
std::string chooseLut(standin::Host& host, const std::string& path);
