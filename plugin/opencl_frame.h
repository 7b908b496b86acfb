// One frame of the OpenCL render path, with the state and runtime it runs on made explicit.
#pragma once

#include <vector>

#include "host/api/ae_effect.h"
#include "plugin/opencl_device.h"

// What one frame needs of the instance: its pixel format and LUT (table of 4 * lutSize^3 floats,
// red fastest), the input range and the blend (Blend / 255).
struct OpenCLFrame {
    PF_PixelFormat pixelFormat = PF_PixelFormat_INVALID;
    const PF_LayerDef* input = nullptr;
    PF_LayerDef* output = nullptr;
    const float* lut = nullptr;
    int lutSize = 0;
    float inputRange0 = 0.0f;
    float inputRange1 = 1.0f;
    float blend = 0.0f;
    // The error codes this instance has already had the host display; a code in it only sets the
    // message text. Null: every failure asks for the display.
    std::vector<cl_int>* shownErrors = nullptr;
};

// The kernel for a pixel format: Premiere's 'bgra', 'bgrA', 'bgRA' and the world suite's 8-bit,
// 16-bit and float codes; null for any other format.
const char* kernelNameFor(PF_PixelFormat pixelFormat);

// Sets up state on first use (see ensureOpenCLSetup), then uploads the input and the LUT, runs the
// kernel of the frame's pixel format and reads the result into the output world. The output is
// left untouched when the frame fails; every failure (an OpenCL error, a setup that threw, an
// allocation that failed) goes into out_data's return_msg, with the flag that has the host show it
// the first time the instance meets that code. Never throws.
void renderOpenCLFrame(OpenCLState& state, OpenCLRuntime& runtime, const OpenCLFrame& frame,
                       PF_InData* in_data, PF_OutData* out_data) noexcept;
