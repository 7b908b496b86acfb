// Our own small definition of the host's effect API: exactly the types, values and
// callbacks this plug-in uses. Both the plug-in and the stand-in host compile against it.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t A_long;
typedef uint32_t A_u_long;
typedef int16_t A_short;
typedef uint8_t A_u_char;
typedef int32_t A_Err;
typedef int32_t PF_Err;
typedef int32_t PF_Cmd;
typedef int32_t SPErr;

// Errors.
enum : PF_Err {
    PF_Err_NONE = 0,
    PF_Err_OUT_OF_MEMORY = 4,
    PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
    PF_Err_INVALID_INDEX = 513,
    PF_Err_UNRECOGNIZED_PARAM_TYPE = 514,
    PF_Err_INVALID_CALLBACK = 515,
    PF_Err_BAD_CALLBACK_PARAM = 516,
};
// What the two suite-acquiring helpers throw when the host cannot supply a suite.
constexpr A_Err kAEFX_SuiteScoperError = 13;
constexpr A_Err kAEGP_SuiteHandlerError = 516;

// Command selectors.
enum : PF_Cmd {
    PF_Cmd_ABOUT = 0,
    PF_Cmd_GLOBAL_SETUP = 1,
    PF_Cmd_UNUSED_0 = 2,
    PF_Cmd_GLOBAL_SETDOWN = 3,
    PF_Cmd_PARAMS_SETUP = 4,
    PF_Cmd_SEQUENCE_SETUP = 5,
    PF_Cmd_SEQUENCE_RESETUP = 6,
    PF_Cmd_SEQUENCE_FLATTEN = 7,
    PF_Cmd_SEQUENCE_SETDOWN = 8,
    PF_Cmd_DO_DIALOG = 9,
    PF_Cmd_FRAME_SETUP = 10,
    PF_Cmd_RENDER = 11,
    PF_Cmd_FRAME_SETDOWN = 12,
    PF_Cmd_USER_CHANGED_PARAM = 13,
    PF_Cmd_UPDATE_PARAMS_UI = 14,
    PF_Cmd_EVENT = 15,
    PF_Cmd_GET_EXTERNAL_DEPENDENCIES = 16,
    PF_Cmd_ARBITRARY_CALLBACK = 22,
    PF_Cmd_GET_FLATTENED_SEQUENCE_DATA = 28,
    PF_Cmd_NUM_CMDS = 29,
};

// Application ids.
constexpr A_long PF_APPL_ID_PREMIERE = 0x50724D72;  // 'PrMr'
constexpr A_long PF_APPL_ID_AFTER_EFFECTS = 0x46584354;  // 'FXTC'

// Packed version: version 1, sub-version 0, fix 0, stage develop, build 1.
constexpr A_long PF_EFFECT_VERSION = 0x80001;

// Out flags.
enum : A_long {
    PF_OutFlag_NONE = 0,
    PF_OutFlag_NON_PARAM_VARY = 0x4,
    PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING = 0x10,
    PF_OutFlag_USE_OUTPUT_EXTENT = 0x40,
    PF_OutFlag_DISPLAY_ERROR_MESSAGE = 0x100,
    PF_OutFlag_PIX_INDEPENDENT = 0x400,
    PF_OutFlag_FORCE_RERENDER = 0x400000,
    PF_OutFlag_I_HAVE_EXTERNAL_DEPENDENCIES = 0x1000000,
    PF_OutFlag_DEEP_COLOR_AWARE = 0x2000000,
};
enum : A_long {
    PF_OutFlag2_DOESNT_NEED_EMPTY_PIXELS = 0x40,
    PF_OutFlag2_PRESERVES_FULLY_OPAQUE_PIXELS = 0x100,
    PF_OutFlag2_SUPPORTS_SMART_RENDER = 0x400,
    PF_OutFlag2_FLOAT_COLOR_AWARE = 0x1000,
    PF_OutFlag2_PPRO_DO_NOT_CLONE_SEQUENCE_DATA_FOR_RENDER = 0x8000,
    PF_OutFlag2_AUTOMATIC_WIDE_TIME_INPUT = 0x20000,
    PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA = 0x800000,
};

// Pixel formats as four-character codes.
typedef A_u_long PF_PixelFormat;
typedef A_u_long PrPixelFormat;
constexpr PrPixelFormat PrPixelFormat_BGRA_4444_8u = 0x62677261;   // 'bgra'
constexpr PrPixelFormat PrPixelFormat_BGRA_4444_16u = 0x62677241;  // 'bgrA'
constexpr PrPixelFormat PrPixelFormat_BGRA_4444_32f = 0x62675241;  // 'bgRA'
// The world suite's own codes (After Effects worlds: alpha, red, green, blue).
constexpr PF_PixelFormat PF_PixelFormat_ARGB32 = 0x38627063;   // 8 bits a channel
constexpr PF_PixelFormat PF_PixelFormat_ARGB64 = 0x31366263;   // 16 bits a channel
constexpr PF_PixelFormat PF_PixelFormat_ARGB128 = 0x33326663;  // 32-bit float
constexpr PF_PixelFormat PF_PixelFormat_INVALID = 0x66646162;  // bytes "badf"

constexpr A_long PF_MAX_CHAN8 = 255;
constexpr A_long PF_MAX_CHAN16 = 32768;

// Handles: a pointer to the host's pointer to the bytes. The host may move the bytes of an
// unlocked handle between commands.
typedef void** PF_Handle;
typedef PF_Handle PF_ArbitraryH;
typedef struct PF_ProgressInfo* PF_ProgPtr;  // opaque effect reference

struct PF_Point {
    A_long h, v;
};
struct PF_Rect {
    A_long left, top, right, bottom;
};

struct PF_Pixel {
    A_u_char alpha, red, green, blue;
};
typedef PF_Pixel PF_Pixel8;
struct PF_Pixel16 {
    uint16_t alpha, red, green, blue;
};
struct PF_PixelFloat {
    float alpha, red, green, blue;
};

// A world: an image in host memory. rowbytes may be negative (bottom-up worlds).
struct PF_LayerDef {
    A_long world_flags;
    void* data;
    A_long rowbytes;
    A_long width;
    A_long height;
    PF_Rect extent_hint;
    void* platform_ref;
    A_long dephault;  // layer parameters: which layer by default
};
typedef PF_LayerDef PF_EffectWorld;
// world_flags: the channel depth of a world (neither bit: 8 bits a channel).
enum : A_long {
    PF_WorldFlag_DEEP = 0x1,   // 16 bits a channel, white 32768
    PF_WorldFlag_FLOAT = 0x2,  // 32-bit float a channel, white 1.0
};
constexpr A_long PF_LayerDefault_MYSELF = -1;
constexpr A_long PF_LayerDefault_NONE = 0;

// Parameters.
typedef A_long PF_ParamType;
enum : PF_ParamType {
    PF_Param_LAYER = 0,
    PF_Param_SLIDER = 1,
    PF_Param_CHECKBOX = 4,
    PF_Param_POPUP = 7,
    PF_Param_ARBITRARY_DATA = 11,
    PF_Param_BUTTON = 18,
};
enum : A_long {
    PF_ParamFlag_CANNOT_TIME_VARY = 0x2,
    PF_ParamFlag_CANNOT_INTERP = 0x4,
    PF_ParamFlag_SUPERVISE = 0x40,
    PF_ParamFlag_SKIP_REVEAL_WHEN_UNHIDDEN = 0x200,
};
enum : A_long {
    PF_PUI_CONTROL = 0x2,
    PF_PUI_NO_ECW_UI = 0x8,
};
enum : A_long {
    PF_ChangeFlag_NONE = 0,
    PF_ChangeFlag_CHANGED_VALUE = 1,
};
constexpr int PF_MAX_EFFECT_PARAM_NAME_LEN = 31;

struct PF_SliderDef {
    A_long value;
    char value_str[32];
    char value_desc[32];
    A_long valid_min, valid_max;
    A_long slider_min, slider_max;
    A_long dephault;
};
struct PF_PopupDef {
    A_long value;
    A_short num_choices;
    A_short dephault;
    const char* namesptr;  // choices separated by '|'
};
struct PF_ButtonDef {
    A_long value;
    const char* namesptr;  // the label
};
struct PF_ArbitraryDef {
    A_short id;
    A_short pad;
    PF_ArbitraryH dephault;
    PF_ArbitraryH value;
    void* refconPV;
};
union PF_ParamDefUnion {
    PF_LayerDef ld;
    PF_SliderDef sd;
    PF_PopupDef pd;
    PF_ButtonDef button_d;
    PF_ArbitraryDef arb_d;
};
struct PF_ParamDef {
    union {
        A_long id;            // at PARAMS_SETUP
        A_long change_flags;  // afterwards
    } uu;
    A_short ui_width;
    A_short ui_height;
    PF_ParamType param_type;
    char name[32];
    A_long flags;
    A_long ui_flags;
    PF_ParamDefUnion u;
};
typedef PF_ParamDef* PF_ParamList[];
typedef PF_ParamDef** PF_ParamListP;

// Custom user interface registration.
enum : A_long {
    PF_CustomEFlag_NONE = 0,
    PF_CustomEFlag_COMP = 1,
    PF_CustomEFlag_LAYER = 2,
    PF_CustomEFlag_EFFECT = 4,
};
struct PF_CustomUIInfo {
    A_long reserved;
    A_long events;
    A_long comp_ui_width, comp_ui_height;
    A_long layer_ui_width, layer_ui_height;
    A_long preview_ui_width, preview_ui_height;
};

// Extra record of USER_CHANGED_PARAM.
struct PF_UserChangedParamExtra {
    A_long param_index;
};

// Extra record of ARBITRARY_CALLBACK.
enum : A_long {
    PF_Arbitrary_NEW_FUNC = 0,
    PF_Arbitrary_DISPOSE_FUNC = 1,
    PF_Arbitrary_COPY_FUNC = 2,
    PF_Arbitrary_FLAT_SIZE_FUNC = 3,
    PF_Arbitrary_FLATTEN_FUNC = 4,
    PF_Arbitrary_UNFLATTEN_FUNC = 5,
    PF_Arbitrary_INTERP_FUNC = 6,
    PF_Arbitrary_COMPARE_FUNC = 7,
    PF_Arbitrary_PRINT_SIZE_FUNC = 8,
    PF_Arbitrary_PRINT_FUNC = 9,
    PF_Arbitrary_SCAN_FUNC = 10,
};
typedef A_long PF_ArbCompareResult;
enum : PF_ArbCompareResult {
    PF_ArbCompare_EQUAL = 0,
    PF_ArbCompare_LESS = 1,
    PF_ArbCompare_MORE = 2,
    PF_ArbCompare_NOT_EQUAL = 3,
};
struct PF_ArbParamsExtra {
    A_long which_function;
    A_short id;
    A_short padding;
    union {
        struct {
            void* refconPV;
            PF_ArbitraryH* arbPH;
        } new_func_params;
        struct {
            void* refconPV;
            PF_ArbitraryH arbH;
        } dispose_func_params;
        struct {
            void* refconPV;
            PF_ArbitraryH src_arbH;
            PF_ArbitraryH* dst_arbPH;
        } copy_func_params;
        struct {
            void* refconPV;
            PF_ArbitraryH arbH;
            A_u_long* flat_data_sizePLu;
        } flat_size_func_params;
        struct {
            void* refconPV;
            PF_ArbitraryH arbH;
            A_u_long buf_sizeLu;
            void* flat_dataPV;
        } flatten_func_params;
        struct {
            void* refconPV;
            A_u_long buf_sizeLu;
            const void* flat_dataPV;
            PF_ArbitraryH* arbPH;
        } unflatten_func_params;
        struct {
            void* refconPV;
            PF_ArbitraryH left_arbH;
            PF_ArbitraryH right_arbH;
            double tF;
            PF_ArbitraryH* interpPH;
        } interp_func_params;
        struct {
            void* refconPV;
            PF_ArbitraryH a_arbH;
            PF_ArbitraryH b_arbH;
            PF_ArbCompareResult* compareP;
        } compare_func_params;
        struct {
            void* refconPV;
            PF_ArbitraryH arbH;
            A_u_long print_sizeLu;
            char* print_bufferPC;
        } print_func_params;
        struct {
            void* refconPV;
            const char* bufPC;
            A_u_long bytes_to_scanLu;
            PF_ArbitraryH* arbPH;
        } scan_func_params;
    } u;
};

// Extra record of EVENT.
typedef A_long PF_EventType;
enum : PF_EventType {
    PF_Event_NEW_CONTEXT = 0,
    PF_Event_ACTIVATE = 1,
    PF_Event_DO_CLICK = 2,
    PF_Event_DRAG = 3,
    PF_Event_DRAW = 4,
    PF_Event_DEACTIVATE = 5,
    PF_Event_CLOSE_CONTEXT = 6,
    PF_Event_IDLE = 7,
    PF_Event_KEYDOWN = 8,
    PF_Event_ADJUST_CURSOR = 9,
};
typedef A_long PF_WindowType;
enum : PF_WindowType {
    PF_Window_NONE = 0,
    PF_Window_COMP = 1,
    PF_Window_EFFECT = 2,
    PF_Window_LAYER = 3,
};
typedef A_long PF_EffectArea;
enum : PF_EffectArea {
    PF_EA_NONE = 0,
    PF_EA_PARAM_TITLE = 1,
    PF_EA_CONTROL = 2,
};
enum : A_long {
    PF_Mod_NONE = 0,
    PF_Mod_CMD_CTRL_KEY = 0x100,
    PF_Mod_SHIFT_KEY = 0x200,
};
typedef A_long PF_CursorType;
enum : A_long {
    PF_EO_NONE = 0,
    PF_EO_HANDLED_EVENT = 1,
};
constexpr A_long PF_Tool_HAND = 14;  // extra tool value set on a click in After Effects

struct PF_Context {
    A_long magic;
    PF_WindowType w_type;
    void* reserved;
};
typedef PF_Context** PF_ContextH;

struct PF_DoClickEventInfo {
    A_u_long when;
    A_long modifiers;
    PF_Point screen_point;
    A_long num_clicks;
    A_long send_drag;
    A_long last_time;
    A_long continue_refcon[4];
};
struct PF_DrawEventInfo {
    PF_Rect update_rect;
    A_long depth;
};
struct PF_AdjustCursorEventInfo {
    PF_Point screen_point;
    A_long modifiers;
    PF_CursorType set_cursor;
};
union PF_EventUnion {
    PF_DoClickEventInfo do_click;
    PF_DrawEventInfo draw;
    PF_AdjustCursorEventInfo adjust_cursor;
};
struct PF_EffectWindowInfo {
    A_long index;
    PF_EffectArea area;
    PF_Rect current_frame;
    PF_Rect param_title_frame;
    A_long horiz_offset;
};
struct PF_EventExtra {
    PF_ContextH contextH;
    PF_EventType e_type;
    PF_EventUnion u;
    PF_EffectWindowInfo effect_win;
    A_long evt_out_flags;
};

// Pixel iteration.
typedef PF_Err (*PF_IteratePixel8Func)(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out);

// Callbacks the host hands over in in_data.
struct PF_InteractCallbacks {
    PF_Err (*checkout_param)(PF_ProgPtr effect_ref, A_long index, A_long what_time, A_long time_step,
                             A_u_long time_scale, PF_ParamDef* param);
    PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
    PF_Err (*add_param)(PF_ProgPtr effect_ref, A_long index, PF_ParamDef* def);
    PF_Err (*register_ui)(PF_ProgPtr effect_ref, PF_CustomUIInfo* cust_info);
};
struct PF_ANSICallbacks {
    int (*sprintf)(char* buffer, const char* format, ...);
};
struct PF_UtilCallbacks {
    PF_Err (*copy)(PF_ProgPtr effect_ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r,
                   PF_Rect* dst_r);
    PF_Handle (*host_new_handle)(A_u_long size);
    void* (*host_lock_handle)(PF_Handle h);
    void (*host_unlock_handle)(PF_Handle h);
    void (*host_dispose_handle)(PF_Handle h);
    A_u_long (*host_get_handle_size)(PF_Handle h);
    PF_ANSICallbacks ansi;
};

// The host's basic suite: every other suite is acquired by name and version through it.
struct SPBasicSuite {
    SPErr (*AcquireSuite)(const char* name, A_long version, const void** suite);
    SPErr (*ReleaseSuite)(const char* name, A_long version);
};

struct PF_InData {
    PF_InteractCallbacks inter;
    PF_UtilCallbacks* utils;
    PF_ProgPtr effect_ref;
    A_long version;
    A_long appl_id;
    A_long num_params;
    A_long current_time;
    A_long time_step;
    A_u_long time_scale;
    A_long width, height;
    PF_Handle global_data;
    PF_Handle sequence_data;
    SPBasicSuite* pica_basicP;
};

struct PF_OutData {
    A_long my_version;
    char name[32];
    PF_Handle global_data;
    A_long num_params;
    PF_Handle sequence_data;
    A_long flat_sdata_size;
    A_long width, height;
    A_long out_flags;
    char return_msg[256];
    A_long out_flags2;
};

// The exported entry point.
extern "C" typedef PF_Err (*PF_EntryPointFunc)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                                PF_ParamDef* params[], PF_LayerDef* output, void* extra);
