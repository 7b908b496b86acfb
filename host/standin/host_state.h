// The records a Host keeps behind the effect's callbacks. Internal to the stand-in host.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "host/standin/standin.h"
#include "host/standin/worker_pool.h"

namespace standin {

// A Drawbot brush or font; released objects are kept so that a second release is seen.
struct DrawObject {
    Host::State* owner = nullptr;
    enum Kind { Brush, Font } kind = Brush;
    DRAWBOT_ColorRGBA color{};
    float size = 0.0f;
    bool released = false;
};

// A frame handed out by checkout_param: host memory that stays valid until it is checked in.
struct Checkout {
    std::unique_ptr<World> frame;
};

struct Host::State {
    Host* host = nullptr;
    HostApp app = HostApp::AfterEffects;
    Faults* faults = nullptr;

    PF_UtilCallbacks utils{};
    PF_InteractCallbacks inter{};

    // Parameters: index 0 is the input layer; a deque keeps the label strings in place.
    std::deque<DeclaredParam> params;
    std::vector<A_long> changeFlags;
    std::map<int, std::vector<PF_ArbitraryH>> undo;  // kept copies, oldest first
    bool inParamsSetup = false;
    std::optional<PF_CustomUIInfo> customUi;

    PF_Handle sequence = nullptr;
    PF_Handle global = nullptr;
    A_long numParams = 0;
    A_long initialOutFlags = 0;
    A_long initialOutFlags2 = 0;
    PF_OutData lastOut{};
    PF_Cmd lastCmd = -1;
    PF_ArbCompareResult lastCompare = PF_ArbCompare_EQUAL;
    bool globalDone = false;
    bool paramsDone = false;

    // The current command's input frame (null outside RENDER).
    const PF_LayerDef* currentInput = nullptr;
    std::map<const void*, Checkout> checkouts;  // by the token in the record's platform_ref
    int failedCheckins = 0;
    int nextToken = 1;

    std::vector<PrPixelFormat> formats;
    bool matchCheckoutFormat = false;

    int iterateThreads = 0;
    std::atomic<int> lastIterateThreadCount{0};
    std::function<void()> midFrameAction;  // run once by the iterator after the frame's first row
    std::vector<PixelRequest> pixelRequests;  // of the current (or last) render
    WorkerPool pool;  // the iterator's and the check-out's threads besides the calling one

    std::map<std::string, int> acquires;
    std::map<std::string, int> releases;
    std::vector<A_long> tools;
    A_long currentTool = 0;

    DrawbotLog drawbot;
    std::list<DrawObject> drawObjects;
};

// The host whose command runs on this thread (the suite and handle callbacks carry no context).
Host::State* currentState();

class CurrentCommand {
public:
    explicit CurrentCommand(Host::State* state);
    ~CurrentCommand();
    CurrentCommand(const CurrentCommand&) = delete;
    CurrentCommand& operator=(const CurrentCommand&) = delete;

private:
    Host::State* previous_;
};

// in_data callbacks (callbacks.cpp).
void installCallbacks(Host::State* state);
// The effect's handle calls and sprintf, shared by in_data and the suites; the handle calls
// apply the faults of the host whose command runs.
PF_Handle effectNewHandle(A_u_long size);
void* effectLockHandle(PF_Handle h);
int effectSprintf(char* buffer, const char* format, ...);
// The basic suite (suites.cpp) and the window AEGP_GetMainHWND hands out.
SPBasicSuite* basicSuite();
void* fakeMainWindow();
// Pixel work (pixels.cpp).
PF_Err iterate8(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                const PF_Rect* area, void* refcon, PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst);
PF_Err copyWorld(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r, PF_Rect* dst_r);
// The host's own copy of a layer's frame for a check-out, its rows copied on the host's threads.
World checkedOutCopy(Host::State* state, const PF_LayerDef& layer);
// The Drawbot suites and the custom UI suite (drawbot.cpp).
const DRAWBOT_DrawbotSuite1* drawbotSuite();
const DRAWBOT_SupplierSuite1* supplierSuite();
const DRAWBOT_SurfaceSuite1* surfaceSuite();
const DRAWBOT_PathSuite1* pathSuite();
const PF_EffectCustomUISuite1* customUiSuite();

}  // namespace standin
