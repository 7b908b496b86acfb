// A frame for the OpenCL path as the render command hands it over, for the tests and benchmarks
// that call the path directly.
#pragma once

#include <cstdio>
#include <vector>

#include "plugin/opencl_frame.h"

// in_data and out_data as a host passes them: the utility callbacks carry the C library's sprintf,
// which the path writes its error messages with. in points into this object, so it is not copied.
struct HostRecords {
    HostRecords() {
        utils.ansi.sprintf = std::sprintf;
        in.utils = &utils;
    }
    HostRecords(const HostRecords&) = delete;
    HostRecords& operator=(const HostRecords&) = delete;

    PF_UtilCallbacks utils{};
    PF_InData in{};
    PF_OutData out{};
};

// A frame of format from input into output through lut (4 * lutSize^3 floats) at Blend blend
// (0..255), over the full input range.
inline OpenCLFrame pathFrame(PF_PixelFormat format, const PF_LayerDef& input, PF_LayerDef& output,
                             const std::vector<float>& lut, int lutSize, int blend) {
    OpenCLFrame frame;
    frame.pixelFormat = format;
    frame.input = &input;
    frame.output = &output;
    frame.lut = lut.data();
    frame.lutSize = lutSize;
    frame.blend = blend / 255.0f;
    return frame;
}
