/*
 * Converts frames between the tests' TestImage and the host's World buffers, and selects a LUT
 * through the host's button and file dialog. hostDepth maps the test depth to the world's depth,
 * which is how a caller builds a matching World. copyPixels and pixelsOf then move pixels each way
 * through the world's depth-specific accessors, in alpha, red, green, blue order. chooseLut must
 * queue the dialog's answer before it presses the button.
 */
#include "tests/opencl/host_frames.h"

standin::Depth hostDepth(Depth depth) {
    switch (depth) {
        case Depth::U8: return standin::Depth::Eight;
        case Depth::U16: return standin::Depth::Sixteen;
        case Depth::F32: return standin::Depth::Float;
    }
    // Reached only for a Depth value outside the three cases, which falls back to 8-bit.
    return standin::Depth::Eight;
}

void copyPixels(const TestImage& from, standin::World& world) {
    for (int y = 0; y < from.height(); ++y) {
        for (int x = 0; x < from.width(); ++x) {
            // TestImage channel 0 is alpha, then red, green and blue, the same order as the fields
            // in each PF_Pixel initialiser below.
            const double a = from.channel(x, y, 0), r = from.channel(x, y, 1), g = from.channel(x, y, 2),
                         b = from.channel(x, y, 3);
            // The setter is chosen by from's depth alone, so world must already have that depth
            // and at least from's size.
            switch (from.depth()) {
                case Depth::U8:
                    world.setPixel8(x, y, PF_Pixel{A_u_char(a), A_u_char(r), A_u_char(g), A_u_char(b)});
                    break;
                case Depth::U16:
                    world.setPixel16(x, y, PF_Pixel16{uint16_t(a), uint16_t(r), uint16_t(g), uint16_t(b)});
                    break;
                case Depth::F32:
                    world.setPixelFloat(x, y, PF_PixelFloat{float(a), float(r), float(g), float(b)});
                    break;
            }
        }
    }
}

TestImage pixelsOf(const standin::World& world) {
    // Any world depth other than Eight or Sixteen is read as float.
    const Depth depth = world.depth() == standin::Depth::Eight     ? Depth::U8
                        : world.depth() == standin::Depth::Sixteen ? Depth::U16
                                                                   : Depth::F32;
    TestImage image(depth, world.width(), world.height());
    for (int y = 0; y < world.height(); ++y) {
        for (int x = 0; x < world.width(); ++x) {
            double channels[4];
            switch (depth) {
                case Depth::U8: {
                    const PF_Pixel p = world.pixel8(x, y);
                    channels[0] = p.alpha, channels[1] = p.red, channels[2] = p.green, channels[3] = p.blue;
                    break;
                }
                case Depth::U16: {
                    const PF_Pixel16 p = world.pixel16(x, y);
                    channels[0] = p.alpha, channels[1] = p.red, channels[2] = p.green, channels[3] = p.blue;
                    break;
                }
                case Depth::F32: {
                    const PF_PixelFloat p = world.pixelFloat(x, y);
                    channels[0] = p.alpha, channels[1] = p.red, channels[2] = p.green, channels[3] = p.blue;
                    break;
                }
            }
            for (int c = 0; c < 4; ++c) image.setChannel(x, y, c, channels[c]);
        }
    }
    return image;
}

std::string chooseLut(standin::Host& host, const std::string& path) {
    // The answer is queued first because pressing the button opens the chooser that takes it.
    host.dialogs().answerNextChooser(path);
    const PF_Err err = host.pressButton("Choose LUT File");
    if (err != PF_Err_NONE) return "choosing the LUT failed with error " + std::to_string(err);
    // Only the first recorded box is reported, and the list is not cleared here.
    if (!host.dialogs().messageBoxes().empty()) return "message box: " + host.dialogs().messageBoxes().front().text;
    return "";
}
