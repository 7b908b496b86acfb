// The basic suite and the host suites it hands out by name and version, with acquisition counts.
#include <cstring>

#include "host/standin/host_state.h"

namespace standin {
namespace {

Host::State* stateOf(PF_ProgPtr effect_ref) { return reinterpret_cast<Host::State*>(effect_ref); }

int ansiStrcpy(char* dst, const char* src) {
    if (!dst || !src) return -1;
    std::strcpy(dst, src);
    return 0;
}

// "PF Pixel Format Suite": the Premiere codes of a world.
PF_Err addSupportedPixelFormat(PF_ProgPtr effect_ref, PrPixelFormat format) {
    Host::State* s = stateOf(effect_ref);
    if (!s) return PF_Err_BAD_CALLBACK_PARAM;
    s->formats.push_back(format);
    return PF_Err_NONE;
}

PF_Err clearSupportedPixelFormats(PF_ProgPtr effect_ref) {
    Host::State* s = stateOf(effect_ref);
    if (!s) return PF_Err_BAD_CALLBACK_PARAM;
    s->formats.clear();
    return PF_Err_NONE;
}

PF_Err premiereFormat(PF_EffectWorld* world, PrPixelFormat* format) {
    if (!world || !format) return PF_Err_BAD_CALLBACK_PARAM;
    switch (World::depthOf(*world)) {
    case Depth::Eight: *format = PrPixelFormat_BGRA_4444_8u; break;
    case Depth::Sixteen: *format = PrPixelFormat_BGRA_4444_16u; break;
    case Depth::Float: *format = PrPixelFormat_BGRA_4444_32f; break;
    }
    return PF_Err_NONE;
}

// "PF World Suite": the world codes by depth.
PF_Err worldFormat(const PF_EffectWorld* world, PF_PixelFormat* format) {
    if (!world || !format) return PF_Err_BAD_CALLBACK_PARAM;
    switch (World::depthOf(*world)) {
    case Depth::Eight: *format = PF_PixelFormat_ARGB32; break;
    case Depth::Sixteen: *format = PF_PixelFormat_ARGB64; break;
    case Depth::Float: *format = PF_PixelFormat_ARGB128; break;
    }
    return PF_Err_NONE;
}

PF_Err wantsMatchingFormat(PF_ProgPtr effect_ref) {
    Host::State* s = stateOf(effect_ref);
    if (!s) return PF_Err_BAD_CALLBACK_PARAM;
    s->matchCheckoutFormat = true;
    return PF_Err_NONE;
}

// "AEGP Utility Suite": only the main window query does anything here.
A_Err reportInfo(A_long, const char*) { return 0; }
A_Err twoShorts(A_short* a, A_short* b) {
    if (a) *a = 1;
    if (b) *b = 0;
    return 0;
}
A_Err startQuiet(void*) { return 0; }
A_Err endQuiet(A_long, void*) { return 0; }
A_Err lastError(A_long size, char* msg, A_Err* err) {
    if (msg && size > 0) msg[0] = '\0';
    if (err) *err = 0;
    return 0;
}
A_Err startUndo(const char*) { return 0; }
A_Err endUndo() { return 0; }

char gMainWindow;  // stands for the application's main window

A_Err getMainHWND(void* main_hwnd) {
    if (!main_hwnd) return PF_Err_BAD_CALLBACK_PARAM;
    void* window = &gMainWindow;
    std::memcpy(main_hwnd, &window, sizeof window);
    return 0;
}

// "AE Plugin Helper Suite2": the extra tool is recorded per host.
PF_Err getExtraTool(A_long* tool) {
    Host::State* s = currentState();
    if (!tool || !s) return PF_Err_BAD_CALLBACK_PARAM;
    *tool = s->currentTool;
    return PF_Err_NONE;
}

PF_Err setExtraTool(A_long tool) {
    Host::State* s = currentState();
    if (!s) return PF_Err_BAD_CALLBACK_PARAM;
    s->currentTool = tool;
    s->tools.push_back(tool);
    return PF_Err_NONE;
}

const PF_ANSICallbacksSuite1 kAnsi{&effectSprintf, &ansiStrcpy};
const PF_PixelFormatSuite1 kPixelFormat{&addSupportedPixelFormat, &clearSupportedPixelFormats, &premiereFormat};
const PF_UtilitySuite4 kUtility{&wantsMatchingFormat};
const PF_WorldSuite2 kWorld{&worldFormat};
const PF_Iterate8Suite1 kIterate8{&iterate8};
const PF_HandleSuite1 kHandle{&effectNewHandle, &effectLockHandle, &handles::unlock, &handles::dispose,
                              &handles::size};
const AEGP_UtilitySuite3 kAegpUtility{&reportInfo, &twoShorts, &twoShorts, &startQuiet, &endQuiet,
                                      &lastError,  &startUndo, &endUndo,   &getMainHWND};
const PFAppSuite_Helper2 kHelper2{&getExtraTool, &setExtraTool};

struct SuiteEntry {
    const char* name;
    A_long version;
    const void* suite;
};

const SuiteEntry* findSuite(const char* name, A_long version) {
    static const SuiteEntry kSuites[] = {
        {kPFANSISuite, kPFANSISuiteVersion1, &kAnsi},
        {kPFPixelFormatSuite, kPFPixelFormatSuiteVersion1, &kPixelFormat},
        {kPFUtilitySuite, kPFUtilitySuiteVersion4, &kUtility},
        {kPFWorldSuite, kPFWorldSuiteVersion2, &kWorld},
        {kPFIterate8Suite, kPFIterate8SuiteVersion1, &kIterate8},
        {kPFHandleSuite, kPFHandleSuiteVersion2, &kHandle},
        {kAEGPUtilitySuite, kAEGPUtilitySuiteVersion3, &kAegpUtility},
        {kPFHelperSuite2, kPFHelperSuite2Version2, &kHelper2},
        {kPFEffectCustomUISuite, kPFEffectCustomUISuiteVersion1, customUiSuite()},
        {kDRAWBOT_DrawSuite, kDRAWBOT_DrawSuite_Version1, drawbotSuite()},
        {kDRAWBOT_SupplierSuite, kDRAWBOT_SupplierSuite_Version1, supplierSuite()},
        {kDRAWBOT_SurfaceSuite, kDRAWBOT_SurfaceSuite_Version1, surfaceSuite()},
        {kDRAWBOT_PathSuite, kDRAWBOT_PathSuite_Version1, pathSuite()},
    };
    if (!name) return nullptr;
    for (const SuiteEntry& e : kSuites)
        if (e.version == version && std::strcmp(e.name, name) == 0) return &e;
    return nullptr;
}

SPErr acquireSuite(const char* name, A_long version, const void** suite) {
    Host::State* s = currentState();
    if (!suite) return kSuiteNotFoundError;
    *suite = nullptr;
    const SuiteEntry* e = findSuite(name, version);
    if (!s || !e || s->faults->missingSuites.count(name)) return kSuiteNotFoundError;
    ++s->acquires[name];
    *suite = e->suite;
    return 0;
}

SPErr releaseSuite(const char* name, A_long version) {
    Host::State* s = currentState();
    if (!s || !findSuite(name, version)) return kSuiteNotFoundError;
    ++s->releases[name];
    return 0;
}

SPBasicSuite gBasic{&acquireSuite, &releaseSuite};

}  // namespace

SPBasicSuite* basicSuite() { return &gBasic; }
void* fakeMainWindow() { return &gMainWindow; }

}  // namespace standin
