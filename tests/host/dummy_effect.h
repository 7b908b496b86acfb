// A small effect module that exercises every service of the stand-in host, so the host can be
// tested on its own. Tests read what it saw through DummyGetStats.
#pragma once

#include <cstdint>

#include "host/api/ae_effect.h"

namespace dummy {

enum Param : int {
    kValue = 1,   // arbitrary data, id 1: a 32-bit number
    kChoose = 2,  // button "Choose LUT File": asks the file dialog, keeps the answer in sequence data
    kBox = 3,     // button "Box": shows a message box
    kBump = 4,    // button "Bump": value + 1, Amount - 1 (both flagged changed), sequence counter + 1
    kSilent = 5,  // button "Silent": Amount - 1 without the change flag
    kAmount = 6,  // slider "Blend" 0..255, default 200
    kMode = 7,    // popup "Change render:": "Copy|Invert|Checkout|Stale checkin|Visit", default 1
    kLayer = 8,   // hidden layer, default the effect's own
    kCount = 9,
};

// Visit iterates with a pixel function that adds one to the output's alpha (so a pixel done twice
// or skipped shows in the frame) and keeps the input's colour; through its refcon it fails with
// PF_Err_INTERNAL_STRUCT_DAMAGED at the first pixel of the row the "Blend" slider names.
enum Mode : int { kCopy = 1, kInvert = 2, kCheckout = 3, kStaleCheckin = 4, kVisit = 5 };

// The instance record in the sequence handle, and its flat form ("FLAT", counter, chosen path).
struct Sequence {
    char marker[4];  // "LIVE" or "FLAT"
    int32_t counter;
    char chosen[256];
};

struct Value {
    int32_t number;
};

}  // namespace dummy

extern "C" {
struct DummyStats {
    int arbCalls[11];  // by which_function
    int liveValues;    // values made (NEW, COPY, UNFLATTEN) and not disposed
    int lastArbId;
    int pixelCalls;
    int pixelThreads;  // distinct threads that ran the pixel function in the last render
    long pixelThreadIds[64];  // the first 64 of them, by their system-wide thread id
    PF_PixelFormat worldFormat;
    PrPixelFormat premiereFormat;
    PF_Err checkinError;
    PF_Err checkoutError;
    PF_LayerDef checkedOut;  // the world record the last check-out gave
    A_long inDataWidth;
};
typedef DummyStats* (*DummyStatsFunc)();
}
