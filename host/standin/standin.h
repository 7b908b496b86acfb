// The stand-in host: loads the effect's shared library and drives it command by command as
// After Effects or Premiere Pro would. Tests and fxhost use it through this header only.
//
// One Host is one effect instance on one layer, inside an application that also keeps the
// instance's parameter values (with undo copies of the arbitrary values), its sequence data and
// the frames it checks out. Handles live in one process-wide store (the callbacks that manage them
// carry no context); by default every command starts by moving each unlocked handle to a new
// address, freeing (and first poisoning) the old bytes, so a pointer kept across commands fails
// loudly.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/api/ae_effect.h"
#include "host/api/ae_suites.h"
#include "host/standin/world.h"
#include "platform/dialog_hooks.h"

namespace standin {

// Parameter indices of this effect, as it declares them.
enum ParamIndex : int {
    kInputLayer = 0,
    kPathParam = 1,
    kBlendParam = 7,
    kRenderParam = 8,
    kSaveParam = 9,
    kUpdateParam = 10,
    kHiddenLayerParam = 11,
};

enum class HostApp { AfterEffects, Premiere };

// "AfterEffects" or "Premiere", for test names and messages.
inline const char* appName(HostApp app) { return app == HostApp::Premiere ? "Premiere" : "AfterEffects"; }
inline void PrintTo(HostApp app, std::ostream* os) { *os << appName(app); }

// Error the basic suite answers for a suite it does not have (or a fault made missing).
constexpr SPErr kSuiteNotFoundError = 0x53214664;  // 'S!Fd'

// ---------------------------------------------------------------------------------------------
// Dialogs the plug-in shows through its exported hooks.

struct MessageBoxCall {
    std::string title;
    std::string text;
    int style = 0;
    int buttons = 0;
};

struct FileDialogCall {
    enum Kind { Open, Folder } kind = Open;
    std::string filterList;   // Open only
    std::string defaultPath;  // "" when none was given
};

// Records every message box and answers file and folder choosers from a queue (an empty queue
// answers "cancel"). Shared by every Host of one Module.
class Dialogs {
public:
    void answerNextChooser(const std::string& path);  // the next file or folder dialog chooses path
    void cancelNextChooser();                          // ... is cancelled
    void failNextChooser();                            // ... reports an error
    void setMessageBoxSelection(int selection);        // what every box returns (default 0, OK)

    std::vector<MessageBoxCall> messageBoxes() const;
    std::vector<FileDialogCall> chooserCalls() const;
    void clear();  // forgets the recorded calls and the queued answers

    // The hooks' entry points (the ctx is this object).
    static int onMessageBox(void* ctx, const char* title, const char* message, int style, int buttons);
    static int onOpenDialog(void* ctx, const char* filterList, const char* defaultPath, char** outPath);
    static int onPickFolder(void* ctx, const char* defaultPath, char** outPath);

private:
    struct Answer {
        int result;  // 1 chosen, 2 cancelled, 0 error
        std::string path;
    };
    int answer(FileDialogCall call, char** outPath);

    mutable std::mutex mutex_;
    std::vector<MessageBoxCall> boxes_;
    std::vector<FileDialogCall> choosers_;
    std::vector<Answer> queue_;
    int selection_ = 0;
};

// The loaded effect module (dlopen). Installs the recording dialog hooks when the module exports
// KolvaneSetDialogHooks, and removes them before it unloads.
class Module {
public:
    // Throws std::runtime_error with the loader's reason when the library or EntryPointFunc is
    // missing.
    static std::shared_ptr<Module> load(const std::string& path);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    PF_EntryPointFunc entryPoint() const { return entry_; }
    bool hasDialogHooks() const { return setHooks_ != nullptr; }
    Dialogs& dialogs() { return dialogs_; }
    const std::string& path() const { return path_; }
    // Looks up any other exported symbol (null when absent).
    void* symbol(const char* name) const;

private:
    Module() = default;
    void* library_ = nullptr;
    PF_EntryPointFunc entry_ = nullptr;
    KolvaneSetDialogHooksFunc setHooks_ = nullptr;
    Dialogs dialogs_;
    std::string path_;
};

// ---------------------------------------------------------------------------------------------
// Handles: the process-wide store behind the handle callbacks and the "PF Handle Suite".

namespace handles {
// The host's own access. The effect's calls go through the same store but also obey the faults
// of the Host whose command runs (a new handle or a lock that fails).
PF_Handle create(A_u_long size);
void* lock(PF_Handle h);  // null for an unknown handle
void unlock(PF_Handle h);
void dispose(PF_Handle h);
A_u_long size(PF_Handle h);
bool isLive(PF_Handle h);
int lockCount(PF_Handle h);
std::vector<unsigned char> bytes(PF_Handle h);  // copy of the bytes (empty for an unknown handle)
PF_Handle fromBytes(const std::vector<unsigned char>& bytes);
void moveUnlocked();         // moves every unlocked handle now (when moving is on)
void setMoving(bool on);     // default on
bool moving();
size_t liveCount();
// Calls with a handle the store never made or already disposed (a real host would crash).
int badHandleCalls();
void resetBadHandleCalls();
}  // namespace handles

// ---------------------------------------------------------------------------------------------
// Fault injection. Each fault stays in force until it is reset.

struct Faults {
    std::set<std::string> missingSuites;  // AcquireSuite fails for these names
    int failAddParamAt = -1;              // add_param fails for the parameter that would get this index
    PF_Err addParamError = PF_Err_OUT_OF_MEMORY;
    bool failRegisterUi = false;
    PF_Err registerUiError = PF_Err_INVALID_CALLBACK;
    bool failNewHandle = false;  // every new handle fails
    int newHandleBudget = -1;    // when >= 0: that many new handles succeed, then they fail
    bool failLock = false;       // every lock fails (returns null)
};

// ---------------------------------------------------------------------------------------------
// The recording Drawbot.

struct DrawnString {
    std::u16string text;
    DRAWBOT_PointF32 origin{};
    DRAWBOT_ColorRGBA color{};  // the brush's colour
    float fontSize = 0.0f;      // the font's size
    DRAWBOT_TextAlignment alignment = 0;
    DRAWBOT_TextTruncation truncation = 0;
    float truncationWidth = 0.0f;
};

struct DrawbotLog {
    std::vector<DrawnString> strings;
    int brushesMade = 0;
    int fontsMade = 0;
    int objectsReleased = 0;
    int liveObjects = 0;        // made and not yet released
    int drawingReferences = 0;  // PF_GetDrawingReference calls
    int pathCalls = 0;          // MoveTo and LineTo calls
};

constexpr float kDefaultFontSize = 11.0f;

// ---------------------------------------------------------------------------------------------
// EVENT records.

// What the host sends with one EVENT command.
struct EventRequest {
    PF_EventType type = PF_Event_DRAW;
    PF_WindowType window = PF_Window_EFFECT;
    PF_EffectArea area = PF_EA_CONTROL;
    A_long paramIndex = kPathParam;
    PF_Rect frame{10, 40, 510, 65};  // the control's current_frame
    A_long modifiers = PF_Mod_NONE;
    PF_Point screenPoint{0, 0};
    PF_CursorType cursor = 0;  // adjust_cursor.set_cursor as the host sets it
};

struct EventResult {
    PF_Err err = PF_Err_NONE;
    PF_EventExtra extra{};  // the record after the command (send_drag, set_cursor, evt_out_flags, ...)
};

// ---------------------------------------------------------------------------------------------
// A declared parameter as the host keeps it: the record the effect gave (its strings copied into
// host memory) and its current value.

struct DeclaredParam {
    PF_ParamDef def{};
    std::string label;  // a button's label, a popup's names ("" otherwise)
};

// ---------------------------------------------------------------------------------------------

// What the effect asked of the host's pixel services during one RENDER.
struct PixelRequest {
    enum Kind { Copy, Iterate8 } kind = Copy;
    const void* source = nullptr;  // the worlds' pixel addresses
    const void* destination = nullptr;
    PF_Err result = PF_Err_NONE;
};

struct Records;  // one command's parameter records (host.cpp)

class Host {
public:
    explicit Host(std::shared_ptr<Module> module, HostApp app = HostApp::AfterEffects);
    // Sets the instance down (SEQUENCE_SETDOWN, DISPOSE of every kept arbitrary value,
    // GLOBAL_SETDOWN) as far as it was set up, and releases every host-owned record.
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // --- configuration
    HostApp app() const { return app_; }
    A_long applId() const;
    // Threads of the 8-bit iterator and the layer check-out's copy. 0: one per core (the
    // default); 1: the calling thread only. The calling thread always works too; the others are
    // started when first needed and kept until the host goes.
    void setIterateThreads(int n);
    int iterateThreads() const;
    // Runs `action` inside the next 8-bit iteration, after its first row, on the thread that
    // iterates that row: a user command arriving while a frame renders. Used once, then dropped.
    void setMidFrameAction(std::function<void()> action);
    Faults& faults() { return faults_; }
    // out_flags and out_flags2 as the host sets them before every command (default 0).
    void setInitialOutFlags(A_long outFlags, A_long outFlags2);
    Dialogs& dialogs() { return module_->dialogs(); }
    Module& module() { return *module_; }

    // --- commands. Each returns the effect's PF_Err.
    PF_Err about();
    PF_Err globalSetup();
    PF_Err globalSetdown();
    // PARAMS_SETUP, then (when it succeeded) a new value for every arbitrary parameter through
    // ARBITRARY_CALLBACK NEW_FUNC, as a host does when the effect is applied.
    PF_Err paramsSetup();
    PF_Err sequenceSetup();
    // SEQUENCE_RESETUP from bytes in a new handle or, without bytes, from the instance's own live
    // handle. The bytes may be a saved project's flat record, anything a damaged project holds, or
    // another instance's sequenceBytes(): the byte copy of a live record that a host duplicating an
    // instance hands over while the original lives on.
    PF_Err sequenceResetup(const std::vector<unsigned char>& flat);
    PF_Err sequenceResetupLive();
    // SEQUENCE_FLATTEN / GET_FLATTENED_SEQUENCE_DATA: the flat handle's bytes go to *flat (empty
    // when none came back); the flat handle is disposed, the instance keeps its live record.
    PF_Err sequenceFlatten(std::vector<unsigned char>* flat);
    PF_Err getFlattenedSequenceData(std::vector<unsigned char>* flat);
    PF_Err sequenceSetdown();  // then disposes the instance's handle
    // GLOBAL_SETUP, PARAMS_SETUP (with values) and SEQUENCE_SETUP; stops at the first error.
    PF_Err apply();

    PF_Err render(World& input, World& output);
    PF_Err userChangedParam(A_long index);
    // USER_CHANGED_PARAM for the button with this label; PF_Err_INVALID_INDEX when none has it.
    PF_Err pressButton(const std::string& label);
    EventResult event(const EventRequest& request);
    // ARBITRARY_CALLBACK with a record the caller filled (id, which_function, union).
    PF_Err arbitrary(PF_ArbParamsExtra* extra);
    // Any command with this instance's records; input/output may be null (zero layer records).
    PF_Err send(PF_Cmd cmd, void* extra = nullptr, World* input = nullptr, World* output = nullptr);

    // --- the arbitrary lifecycle, one call each (id = the parameter index)
    PF_Err arbNew(A_long id, PF_ArbitraryH* out);
    PF_Err arbCopy(A_long id, PF_ArbitraryH src, PF_ArbitraryH* dst);
    PF_Err arbDispose(A_long id, PF_ArbitraryH h);
    PF_Err arbFlatSize(A_long id, PF_ArbitraryH h, A_u_long* size);
    PF_Err arbFlatten(A_long id, PF_ArbitraryH h, std::vector<unsigned char>* buffer);  // buffer sized by caller
    PF_Err arbUnflatten(A_long id, const std::vector<unsigned char>& flat, PF_ArbitraryH* out);
    PF_Err arbCompare(A_long id, PF_ArbitraryH a, PF_ArbitraryH b, PF_ArbCompareResult* result);
    // The host's own use of them: FLAT_SIZE then FLATTEN of the current value of parameter id.
    PF_Err flattenValue(A_long id, std::vector<unsigned char>* flat);
    // Undo of the last change of parameter id's arbitrary value: the kept copy comes back and
    // the replaced value is disposed. False when nothing is kept.
    bool undoArbitrary(A_long id);

    // --- projects: a file holding the parameter values, each arbitrary value's flat record and
    // the SEQUENCE_FLATTEN bytes.
    PF_Err saveProject(const std::string& path);  // throws std::runtime_error when the file cannot be written
    // Sets up a fresh instance from a project: GLOBAL_SETUP, PARAMS_SETUP, UNFLATTEN of the
    // values, SEQUENCE_RESETUP. Throws std::runtime_error for an unreadable or malformed file.
    PF_Err openProject(const std::string& path);

    // --- parameters
    int paramCount() const;  // the input layer and the declared parameters
    const DeclaredParam& param(int index) const;
    int buttonIndex(const std::string& label) const;  // -1 when no button has it
    int paramIndex(const std::string& name) const;    // by declared name; -1 when none has it
    A_long value(int index) const;                    // slider, popup, checkbox or button value
    void setValue(int index, A_long value);
    void setBlend(A_long v) { setValue(kBlendParam, v); }
    void setRenderChoice(A_long v) { setValue(kRenderParam, v); }
    // The change flags the last command left on the parameter's record (cleared per command).
    // Scalar values are taken from USER_CHANGED_PARAM and EVENT only when flagged changed.
    A_long changeFlags(int index) const;
    PF_ArbitraryH arbitraryValue(int index) const;
    PF_ArbitraryH arbitraryDefault(int index) const;
    size_t keptArbitraryCopies(int index) const;  // undo copies held
    PF_ArbCompareResult lastCompareResult() const;  // COMPARE of old and new value after a change
    bool customUiRegistered() const;
    PF_CustomUIInfo customUi() const;

    // --- instance state
    PF_Handle sequenceHandle() const;
    std::vector<unsigned char> sequenceBytes() const;
    // The outcome of the last command asked for (the host's own follow-up calls, such as making,
    // comparing or disposing arbitrary values, leave it in place).
    const PF_OutData& lastOutData() const;
    PF_Cmd lastCommand() const;
    A_long numParamsDeclared() const;  // out_data's num_params after PARAMS_SETUP
    std::vector<PrPixelFormat> supportedPixelFormats() const;
    bool wantsMatchingCheckoutFormat() const;
    int outstandingCheckouts() const;
    int failedCheckins() const;  // check-ins of a record never checked out

    // --- suites
    int suiteAcquires(const std::string& name) const;
    int suiteReleases(const std::string& name) const;
    int suitesHeld() const;  // acquires minus releases over all suites
    std::vector<A_long> extraToolsSet() const;
    void* mainWindow() const;  // what AEGP_GetMainHWND hands out
    int lastIterateThreadCount() const;  // distinct threads that ran the pixel function last time
    // The copy and 8-bit iterate requests of the last render, in order.
    std::vector<PixelRequest> lastPixelRequests() const;

    // --- Drawbot
    const DrawbotLog& drawbot() const;
    void clearDrawbot();

    struct State;  // the host's records behind the callbacks (host/standin/host_state.h)

private:
    PF_Err invoke(PF_Cmd cmd, void* extra, Records& records, const PF_LayerDef* input, PF_LayerDef* output);
    void keepValues(PF_Cmd cmd, const Records& records);
    void beginParamsSetup();
    PF_Err makeValues();
    PF_Err resetupFrom(PF_Handle h);
    PF_Err flattenCmd(PF_Cmd cmd, std::vector<unsigned char>* flat);
    void keepForUndo(int index, PF_ArbitraryH value);
    void* refcon(A_long id) const;
    void disposeArbitraryValues();
    void teardownInstance();

    std::shared_ptr<Module> module_;
    HostApp app_;
    Faults faults_;
    std::unique_ptr<State> state_;
};

}  // namespace standin
