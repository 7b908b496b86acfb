// The host suites this plug-in uses, by name and version, and the two helpers that acquire
// them: the scoped acquirer (throws 13) and the suite handler (throws 516).
#pragma once

#include <cstdio>
#include <cstring>

#include "host/api/ae_effect.h"

#define kPFANSISuite "PF ANSI Suite"
#define kPFANSISuiteVersion1 1
#define kPFPixelFormatSuite "PF Pixel Format Suite"
#define kPFPixelFormatSuiteVersion1 1
#define kPFUtilitySuite "PF Utility Suite"
#define kPFUtilitySuiteVersion4 4
#define kPFWorldSuite "PF World Suite"
#define kPFWorldSuiteVersion2 2
#define kPFIterate8Suite "PF Iterate8 Suite"
#define kPFIterate8SuiteVersion1 1
#define kPFHandleSuite "PF Handle Suite"
#define kPFHandleSuiteVersion2 2
#define kAEGPUtilitySuite "AEGP Utility Suite"
#define kAEGPUtilitySuiteVersion3 3
#define kPFHelperSuite2 "AE Plugin Helper Suite2"
#define kPFHelperSuite2Version2 2
#define kPFEffectCustomUISuite "PF Effect Custom UI Suite"
#define kPFEffectCustomUISuiteVersion1 1
#define kDRAWBOT_DrawSuite "Drawbot Suite"
#define kDRAWBOT_DrawSuite_Version1 1
#define kDRAWBOT_SupplierSuite "Drawbot Supplier Suite"
#define kDRAWBOT_SupplierSuite_Version1 1
#define kDRAWBOT_SurfaceSuite "Drawbot Surface Suite"
#define kDRAWBOT_SurfaceSuite_Version1 1
#define kDRAWBOT_PathSuite "Drawbot Path Suite"
#define kDRAWBOT_PathSuite_Version1 1

struct PF_ANSICallbacksSuite1 {
    int (*sprintf)(char* buffer, const char* format, ...);
    int (*strcpy)(char* dst, const char* src);
};

struct PF_PixelFormatSuite1 {
    PF_Err (*AddSupportedPixelFormat)(PF_ProgPtr effect_ref, PrPixelFormat format);
    PF_Err (*ClearSupportedPixelFormats)(PF_ProgPtr effect_ref);
    PF_Err (*GetPixelFormat)(PF_EffectWorld* world, PrPixelFormat* format);
};

struct PF_UtilitySuite4 {
    PF_Err (*EffectWantsCheckedOutFramesToMatchRenderPixelFormat)(PF_ProgPtr effect_ref);
};

struct PF_WorldSuite2 {
    PF_Err (*PF_GetPixelFormat)(const PF_EffectWorld* world, PF_PixelFormat* format);
};

struct PF_Iterate8Suite1 {
    PF_Err (*iterate)(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
                      const PF_Rect* area, void* refcon, PF_IteratePixel8Func pix_fn, PF_EffectWorld* dst);
};

struct PF_HandleSuite1 {
    PF_Handle (*host_new_handle)(A_u_long size);
    void* (*host_lock_handle)(PF_Handle h);
    void (*host_unlock_handle)(PF_Handle h);
    void (*host_dispose_handle)(PF_Handle h);
    A_u_long (*host_get_handle_size)(PF_Handle h);
};

// The main-window query is the ninth function of the suite.
struct AEGP_UtilitySuite3 {
    A_Err (*AEGP_ReportInfo)(A_long plugin_id, const char* info);
    A_Err (*AEGP_GetDriverPluginInitFuncVersion)(A_short* major, A_short* minor);
    A_Err (*AEGP_GetDriverImplementationVersion)(A_short* major, A_short* minor);
    A_Err (*AEGP_StartQuietErrors)(void* err_state);
    A_Err (*AEGP_EndQuietErrors)(A_long report, void* err_state);
    A_Err (*AEGP_GetLastErrorMessage)(A_long buf_size, char* msg, A_Err* err);
    A_Err (*AEGP_StartUndoGroup)(const char* name);
    A_Err (*AEGP_EndUndoGroup)();
    A_Err (*AEGP_GetMainHWND)(void* main_hwnd);  // writes a void* through the pointer
};

// The extra-tool setter is the second function of the suite.
struct PFAppSuite_Helper2 {
    PF_Err (*PF_GetCurrentExtraTool)(A_long* tool);
    PF_Err (*PF_SetCurrentExtraTool)(A_long tool);
};

// Drawbot: references are opaque pointers owned by the host.
typedef struct _DRAWBOT_DrawRef* DRAWBOT_DrawRef;
typedef struct _DRAWBOT_SupplierRef* DRAWBOT_SupplierRef;
typedef struct _DRAWBOT_SurfaceRef* DRAWBOT_SurfaceRef;
typedef struct _DRAWBOT_ObjectRef* DRAWBOT_ObjectRef;
typedef DRAWBOT_ObjectRef DRAWBOT_BrushRef;
typedef DRAWBOT_ObjectRef DRAWBOT_FontRef;
typedef DRAWBOT_ObjectRef DRAWBOT_PathRef;
typedef uint16_t DRAWBOT_UTF16Char;
struct DRAWBOT_ColorRGBA {
    float red, green, blue, alpha;
};
struct DRAWBOT_PointF32 {
    float x, y;
};
typedef A_long DRAWBOT_TextAlignment;  // 0 = left
typedef A_long DRAWBOT_TextTruncation;  // 0 = none

struct DRAWBOT_DrawbotSuite1 {
    SPErr (*GetSupplier)(DRAWBOT_DrawRef draw_ref, DRAWBOT_SupplierRef* supplier);
    SPErr (*GetSurface)(DRAWBOT_DrawRef draw_ref, DRAWBOT_SurfaceRef* surface);
};
struct DRAWBOT_SupplierSuite1 {
    SPErr (*NewBrush)(DRAWBOT_SupplierRef supplier, const DRAWBOT_ColorRGBA* color, DRAWBOT_BrushRef* brush);
    SPErr (*GetDefaultFontSize)(DRAWBOT_SupplierRef supplier, float* size);
    SPErr (*NewDefaultFont)(DRAWBOT_SupplierRef supplier, float size, DRAWBOT_FontRef* font);
    SPErr (*ReleaseObject)(DRAWBOT_ObjectRef object);
};
struct DRAWBOT_SurfaceSuite1 {
    SPErr (*DrawString)(DRAWBOT_SurfaceRef surface, DRAWBOT_BrushRef brush, DRAWBOT_FontRef font,
                        const DRAWBOT_UTF16Char* text, const DRAWBOT_PointF32* origin,
                        DRAWBOT_TextAlignment alignment, DRAWBOT_TextTruncation truncation,
                        float truncation_width);
};
struct DRAWBOT_PathSuite1 {
    SPErr (*MoveTo)(DRAWBOT_PathRef path, float x, float y);
    SPErr (*LineTo)(DRAWBOT_PathRef path, float x, float y);
};

struct PF_EffectCustomUISuite1 {
    PF_Err (*PF_GetDrawingReference)(PF_ContextH context, DRAWBOT_DrawRef* draw_ref);
};

// Scoped acquirer: acquires in the constructor, releases in the destructor. When the host cannot
// supply the suite it flags the error for display, writes the message and throws 13.
template <typename SuiteType>
class AEFX_SuiteScoper {
public:
    AEFX_SuiteScoper(const PF_InData* in_data, const char* name, A_long version, PF_OutData* out_data = nullptr)
        : basic_(in_data->pica_basicP), name_(name), version_(version) {
        const void* suite = nullptr;
        if (!basic_ || basic_->AcquireSuite(name, version, &suite) != 0 || !suite) {
            if (out_data) {
                out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
                std::snprintf(out_data->return_msg, sizeof(out_data->return_msg), "%s",
                              "Not able to acquire AEFX Suite.");
            }
            throw A_Err(kAEFX_SuiteScoperError);
        }
        suite_ = static_cast<const SuiteType*>(suite);
    }
    ~AEFX_SuiteScoper() {
        if (suite_) basic_->ReleaseSuite(name_, version_);
    }
    AEFX_SuiteScoper(const AEFX_SuiteScoper&) = delete;
    AEFX_SuiteScoper& operator=(const AEFX_SuiteScoper&) = delete;

    const SuiteType* get() const { return suite_; }
    const SuiteType* operator->() const { return suite_; }

private:
    SPBasicSuite* basic_;
    const char* name_;
    A_long version_;
    const SuiteType* suite_ = nullptr;
};

// Suite handler: loads each suite on first use, throws 516 when one is missing, and releases
// everything it loaded when it goes out of scope.
class AEGP_SuiteHandler {
public:
    explicit AEGP_SuiteHandler(SPBasicSuite* basic) : basic_(basic) {}
    ~AEGP_SuiteHandler() {
        for (int i = 0; i < kCount; ++i)
            if (loaded_[i]) basic_->ReleaseSuite(kNames[i], kVersions[i]);
    }
    AEGP_SuiteHandler(const AEGP_SuiteHandler&) = delete;
    AEGP_SuiteHandler& operator=(const AEGP_SuiteHandler&) = delete;

    const PF_HandleSuite1* HandleSuite1() { return static_cast<const PF_HandleSuite1*>(load(kHandle)); }
    const PF_Iterate8Suite1* Iterate8Suite1() { return static_cast<const PF_Iterate8Suite1*>(load(kIterate8)); }
    const AEGP_UtilitySuite3* UtilitySuite3() { return static_cast<const AEGP_UtilitySuite3*>(load(kUtility)); }
    const PFAppSuite_Helper2* AppSuite_Helper2() { return static_cast<const PFAppSuite_Helper2*>(load(kHelper2)); }
    const PF_ANSICallbacksSuite1* ANSICallbacksSuite1() {
        return static_cast<const PF_ANSICallbacksSuite1*>(load(kANSI));
    }

private:
    enum { kHandle, kIterate8, kUtility, kHelper2, kANSI, kCount };
    static constexpr const char* kNames[kCount] = {kPFHandleSuite, kPFIterate8Suite, kAEGPUtilitySuite,
                                                   kPFHelperSuite2, kPFANSISuite};
    static constexpr A_long kVersions[kCount] = {kPFHandleSuiteVersion2, kPFIterate8SuiteVersion1,
                                                 kAEGPUtilitySuiteVersion3, kPFHelperSuite2Version2,
                                                 kPFANSISuiteVersion1};

    const void* load(int which) {
        if (!loaded_[which]) {
            const void* suite = nullptr;
            if (!basic_ || basic_->AcquireSuite(kNames[which], kVersions[which], &suite) != 0 || !suite)
                throw A_Err(kAEGP_SuiteHandlerError);
            loaded_[which] = suite;
        }
        return loaded_[which];
    }

    SPBasicSuite* basic_;
    const void* loaded_[kCount] = {};
};

// The Drawbot suites, acquired together for one drawing event.
struct DRAWBOT_Suites {
    const DRAWBOT_DrawbotSuite1* drawbot_suiteP = nullptr;
    const DRAWBOT_SupplierSuite1* supplier_suiteP = nullptr;
    const DRAWBOT_SurfaceSuite1* surface_suiteP = nullptr;
    const DRAWBOT_PathSuite1* path_suiteP = nullptr;
};

// The four Drawbot suites, in the order they are acquired and released.
struct DRAWBOT_SuiteName {
    const char* name;
    A_long version;
};
inline constexpr DRAWBOT_SuiteName kDRAWBOT_SuiteNames[4] = {
    {kDRAWBOT_DrawSuite, kDRAWBOT_DrawSuite_Version1},
    {kDRAWBOT_SupplierSuite, kDRAWBOT_SupplierSuite_Version1},
    {kDRAWBOT_SurfaceSuite, kDRAWBOT_SurfaceSuite_Version1},
    {kDRAWBOT_PathSuite, kDRAWBOT_PathSuite_Version1},
};

// Acquires all four; on a failure releases what it got and returns the error.
inline PF_Err AEFX_AcquireDrawbotSuites(PF_InData* in_data, PF_OutData*, DRAWBOT_Suites* suites) {
    *suites = DRAWBOT_Suites{};
    SPBasicSuite* basic = in_data->pica_basicP;
    if (!basic) return PF_Err_BAD_CALLBACK_PARAM;
    const void* got[4] = {};
    for (int i = 0; i < 4; ++i) {
        const DRAWBOT_SuiteName& suite = kDRAWBOT_SuiteNames[i];
        if (basic->AcquireSuite(suite.name, suite.version, &got[i]) != 0 || !got[i]) {
            for (int j = 0; j < i; ++j)
                basic->ReleaseSuite(kDRAWBOT_SuiteNames[j].name, kDRAWBOT_SuiteNames[j].version);
            return PF_Err_BAD_CALLBACK_PARAM;
        }
    }
    suites->drawbot_suiteP = static_cast<const DRAWBOT_DrawbotSuite1*>(got[0]);
    suites->supplier_suiteP = static_cast<const DRAWBOT_SupplierSuite1*>(got[1]);
    suites->surface_suiteP = static_cast<const DRAWBOT_SurfaceSuite1*>(got[2]);
    suites->path_suiteP = static_cast<const DRAWBOT_PathSuite1*>(got[3]);
    return PF_Err_NONE;
}

inline PF_Err AEFX_ReleaseDrawbotSuites(PF_InData* in_data, PF_OutData*) {
    SPBasicSuite* basic = in_data->pica_basicP;
    if (!basic) return PF_Err_BAD_CALLBACK_PARAM;
    PF_Err err = PF_Err_NONE;
    for (const DRAWBOT_SuiteName& suite : kDRAWBOT_SuiteNames) err |= basic->ReleaseSuite(suite.name, suite.version);
    return err;
}
