#include "plugin/opencl_render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "plugin/opencl_frame.h"
#include "plugin/opencl_kernels.h"
#include "plugin/plugin_data.h"
#include "plugin/render_snapshot.h"

namespace {

struct FormatKernel {
    PF_PixelFormat format;
    const char* kernel;
};

// After Effects worlds hold alpha, red, green, blue: the kernels' own channel order.
constexpr FormatKernel kFormatKernels[] = {
    {PrPixelFormat_BGRA_4444_8u, "kVignetteCL8u"},
    {PrPixelFormat_BGRA_4444_16u, "kVignetteCL16u"},
    {PrPixelFormat_BGRA_4444_32f, "kVignetteCL32f"},
    {PF_PixelFormat_ARGB32, "kVignetteCL8u"},
    {PF_PixelFormat_ARGB64, "kVignetteCL16u"},
    {PF_PixelFormat_ARGB128, "kVignetteCL32f"},
};

std::size_t imageBytes(const PF_LayerDef& world) {
    return static_cast<std::size_t>(std::labs(world.rowbytes)) * static_cast<std::size_t>(world.height);
}

// The lowest address of a world's pixels: with negative rowbytes the last row comes first.
char* lowestAddress(const PF_LayerDef& world) {
    char* data = static_cast<char*>(world.data);
    if (world.rowbytes > 0) return data;
    return data + static_cast<std::ptrdiff_t>(world.height - 1) * world.rowbytes;
}

// Where image row `row` of a world sits in a packed copy that starts at its lowest address.
std::size_t packedRowOffset(const PF_LayerDef& world, A_long row) {
    const A_long fromLowest = world.rowbytes > 0 ? row : world.height - 1 - row;
    return static_cast<std::size_t>(fromLowest) * static_cast<std::size_t>(std::labs(world.rowbytes));
}

// The text goes through the host's sprintf as its format; it holds no '%'. Without the display flag
// the host would keep the message to itself and the failed frame would pass for a coloured one;
// with it at every frame, playback without a device would raise one dialog a frame. So the flag
// goes up once per instance and code, and later frames only set the text.
void reportRenderError(cl_int code, const OpenCLFrame& frame, PF_InData* in_data, PF_OutData* out_data) noexcept {
    try {
        const std::string text = "KVN OFX GPU Render Error! OpenCL Error:" + std::to_string(code);
        in_data->utils->ansi.sprintf(out_data->return_msg, text.c_str());
        std::vector<cl_int>* shown = frame.shownErrors;
        if (shown && std::find(shown->begin(), shown->end(), code) != shown->end()) return;
        out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
        if (shown) shown->push_back(code);
    } catch (...) {
        out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;  // no memory left for the text
    }
}

// The work items of a frame: one per pixel, or for the 8-bit kernel one per run of pixels of a row.
cl::NDRange globalRange(const char* kernelName, const PF_LayerDef& input) {
    const auto height = static_cast<std::size_t>(input.height);
    if (std::strcmp(kernelName, "kVignetteCL8u") != 0) return cl::NDRange(static_cast<std::size_t>(input.width), height);
    const std::size_t pixels = static_cast<std::size_t>(std::labs(input.rowbytes)) / 4;
    return cl::NDRange(std::max<std::size_t>(1, (pixels + kPixelsPerWorkItem8u - 1) / kPixelsPerWorkItem8u), height);
}

// Sets the nine arguments and enqueues the kernel after `uploads`; `done` is set when it has run.
cl_int launch(cl::CommandQueue& queue, cl::Kernel& kernel, const char* kernelName, const OpenCLFrame& frame,
              cl::Buffer& src, cl::Buffer& dst, cl::Buffer& lut, const std::vector<cl::Event>& uploads,
              cl::Event& done) {
    try {
        kernel.setArg(0, src);
        kernel.setArg(1, dst);
        kernel.setArg(2, static_cast<cl_int>(frame.input->height));
        kernel.setArg(3, static_cast<cl_int>(std::labs(frame.input->rowbytes)));
        kernel.setArg(4, lut);
        kernel.setArg(5, static_cast<cl_int>(frame.lutSize));
        kernel.setArg(6, frame.inputRange0);
        kernel.setArg(7, frame.inputRange1 - frame.inputRange0);
        kernel.setArg(8, frame.blend);
        queue.enqueueNDRangeKernel(kernel, cl::NullRange, globalRange(kernelName, *frame.input), cl::NullRange,
                                   &uploads, &done);
        return CL_SUCCESS;
    } catch (const cl::Error& e) {
        return e.err();
    }
}

// A frame is copied to and from the device in pieces: where the queue runs commands out of order
// (CPU devices) the pieces are copied by several threads at once. Small copies stay whole.
constexpr std::size_t kCopyPieces = 8;
constexpr std::size_t kSmallestPiece = std::size_t(1) << 20;

// Calls copy(begin, length) for each piece of size bytes.
template <typename Copy>
void inPieces(std::size_t size, Copy copy) {
    const std::size_t pieces = std::clamp<std::size_t>(size / kSmallestPiece, 1, kCopyPieces);
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::size_t begin = size * i / pieces, end = size * (i + 1) / pieces;
        copy(begin, end - begin);
    }
}

void writeInPieces(cl::CommandQueue& queue, cl::Buffer& buffer, std::size_t size, const char* from,
                   std::vector<cl::Event>& events) {
    inPieces(size, [&](std::size_t begin, std::size_t length) {
        events.emplace_back();
        queue.enqueueWriteBuffer(buffer, CL_FALSE, begin, length, from + begin, nullptr, &events.back());
    });
}

// Reads size bytes of buffer into `to` once `after` has run, and waits for them.
void readInPieces(cl::CommandQueue& queue, cl::Buffer& buffer, std::size_t size, char* to, const cl::Event& after) {
    const std::vector<cl::Event> waitFor{after};
    std::vector<cl::Event> reads;
    inPieces(size, [&](std::size_t begin, std::size_t length) {
        reads.emplace_back();
        queue.enqueueReadBuffer(buffer, CL_FALSE, begin, length, to + begin, &waitFor, &reads.back());
    });
    cl::Event::waitForEvents(reads);
}

// The coloured pixels come back laid out as the input's rows. An output of the same layout takes
// them in one read; any other output takes the rows and bytes the two worlds share.
void readBack(cl::CommandQueue& queue, cl::Buffer& dst, const PF_LayerDef& input, const PF_LayerDef& output,
              const cl::Event& coloured) {
    const std::size_t size = imageBytes(input);
    if (output.rowbytes == input.rowbytes && output.height == input.height) {
        readInPieces(queue, dst, size, lowestAddress(output), coloured);
        return;
    }
    std::vector<char> rows(size);
    readInPieces(queue, dst, size, rows.data(), coloured);
    const A_long rowCount = std::min(input.height, output.height);
    const std::size_t rowBytes = static_cast<std::size_t>(std::min(std::labs(input.rowbytes), std::labs(output.rowbytes)));
    for (A_long row = 0; row < rowCount; ++row) {
        char* target = static_cast<char*>(output.data) + static_cast<std::ptrdiff_t>(row) * output.rowbytes;
        std::memcpy(target, rows.data() + packedRowOffset(input, row), rowBytes);
    }
}

// Waits for everything enqueued on a queue when the frame ends, however it ends: the copies read
// and write the host's worlds, which the frame must not leave to the device once it returns.
class DrainOnExit {
public:
    explicit DrainOnExit(cl::CommandQueue queue) : queue_(std::move(queue)) {}
    DrainOnExit(const DrainOnExit&) = delete;
    DrainOnExit& operator=(const DrainOnExit&) = delete;
    ~DrainOnExit() { clFinish(queue_()); }  // the C call: a destructor must not throw

private:
    cl::CommandQueue queue_;
};

// A queue that may run commands out of order where the device offers it; the frame orders its
// commands with events.
cl::CommandQueue frameQueue(const OpenCLState& state) {
    const cl_command_queue_properties offered = state.device.getInfo<CL_DEVICE_QUEUE_PROPERTIES>();
    return cl::CommandQueue(state.context, state.device, offered & CL_QUEUE_OUT_OF_ORDER_EXEC_MODE_ENABLE);
}

// The queue, the frame's kernel and buffers of the sizes it needs; only what the previous frame
// left unfit is made (an old buffer is released before its replacement is made).
FrameObjects& prepareFrameObjects(OpenCLState& state, const char* kernelName, std::size_t lutBytes,
                                  std::size_t frameBytes) {
    FrameObjects& objects = state.frame;
    if (!objects.queue()) objects.queue = frameQueue(state);
    if (objects.kernels.find(kernelName) == objects.kernels.end())
        objects.kernels.emplace(kernelName, cl::Kernel(state.program, kernelName));
    if (!objects.lut() || objects.lutBytes != lutBytes) {
        objects.lut = cl::Buffer();
        objects.lutBytes = 0;
        objects.lut = cl::Buffer(state.context, CL_MEM_READ_ONLY, lutBytes);
        objects.lutBytes = lutBytes;
    }
    if (!objects.source() || objects.imageBytes != frameBytes) {
        objects.source = cl::Buffer();
        objects.destination = cl::Buffer();
        objects.imageBytes = 0;
        objects.source = cl::Buffer(state.context, CL_MEM_READ_ONLY, frameBytes);
        objects.destination = cl::Buffer(state.context, CL_MEM_WRITE_ONLY, frameBytes);
        objects.imageBytes = frameBytes;
    }
    return objects;
}

}  // namespace

const char* kernelNameFor(PF_PixelFormat pixelFormat) {
    for (const FormatKernel& entry : kFormatKernels) {
        if (entry.format == pixelFormat) return entry.kernel;
    }
    return nullptr;
}

void renderOpenCLFrame(OpenCLState& state, OpenCLRuntime& runtime, const OpenCLFrame& frame,
                       PF_InData* in_data, PF_OutData* out_data) noexcept {
    try {
        cl_int setupError = CL_SUCCESS;
        if (!ensureOpenCLSetup(state, runtime, &setupError)) {
            // A failed build has shown its own message box; anything that threw is reported here.
            if (setupError != CL_SUCCESS) reportRenderError(setupError, frame, in_data, out_data);
            return;
        }
        const char* kernelName = kernelNameFor(frame.pixelFormat);
        if (!kernelName) return;
        if (!state.program()) {
            reportRenderError(CL_DEVICE_NOT_FOUND, frame, in_data, out_data);
            return;
        }

        const std::size_t size = imageBytes(*frame.input);
        const std::size_t n = static_cast<std::size_t>(frame.lutSize);
        const std::size_t lutBytes = 4 * sizeof(float) * n * n * n;
        FrameObjects& objects = prepareFrameObjects(state, kernelName, lutBytes, size);
        const DrainOnExit drain(objects.queue);
        std::vector<cl::Event> uploads;
        writeInPieces(objects.queue, objects.lut, lutBytes, reinterpret_cast<const char*>(frame.lut), uploads);
        writeInPieces(objects.queue, objects.source, size, lowestAddress(*frame.input), uploads);

        cl::Event coloured;
        const cl_int launchError = launch(objects.queue, objects.kernels.at(kernelName), kernelName, frame, objects.source,
                                          objects.destination, objects.lut, uploads, coloured);
        if (launchError != CL_SUCCESS) {
            // The destination was never written: reading it back would paint garbage.
            state.frame = FrameObjects{};
            reportRenderError(launchError, frame, in_data, out_data);
            return;
        }
        readBack(objects.queue, objects.destination, *frame.input, *frame.output, coloured);
    } catch (...) {
        // An OpenCL error or an allocation that failed: the frame is left as the host handed it.
        state.frame = FrameObjects{};
        reportRenderError(currentOpenCLError(), frame, in_data, out_data);
    }
}

void renderOpenCL(PluginData* data, const RenderSnapshot& snapshot, PF_LayerDef* input, PF_LayerDef* output,
                  PF_InData* in_data, PF_OutData* out_data) {
    OpenCLFrame frame;
    frame.pixelFormat = data->pixelFormat;
    frame.input = input;
    frame.output = output;
    frame.lut = snapshot.table.get();
    frame.lutSize = snapshot.dimSize;
    frame.inputRange0 = snapshot.inputRange0;
    frame.inputRange1 = snapshot.inputRange1;
    frame.blend = snapshot.blend;
    frame.shownErrors = &data->shownRenderErrors;
    renderOpenCLFrame(processOpenCLState(), installedOpenCLRuntime(), frame, in_data, out_data);
}
