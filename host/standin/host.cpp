// The Host: builds the records of each command, calls the effect's entry point, and keeps what
// a host keeps between commands (parameter values, arbitrary values with undo copies, sequence
// and global data).
#include <stdexcept>

#include "host/standin/host_state.h"

namespace standin {
namespace {

constexpr A_long kHostApiVersion = (13 << 16) | 28;
constexpr A_long kTimeScale = 24;
constexpr size_t kUndoDepth = 20;
constexpr A_long kContextMagic = 0x4B766576;  // 'Kvev'

bool isUiCommand(PF_Cmd cmd) {
    return cmd == PF_Cmd_USER_CHANGED_PARAM || cmd == PF_Cmd_EVENT || cmd == PF_Cmd_UPDATE_PARAMS_UI;
}

PF_Handle liveOrNull(PF_Handle h) { return handles::isLive(h) ? h : nullptr; }

// The host's own follow-up calls (making, comparing, disposing values) leave the outcome of the
// command they follow in place for inspection.
class KeepOutcome {
public:
    explicit KeepOutcome(Host::State& s) : s_(s), out_(s.lastOut), cmd_(s.lastCmd), flags_(s.changeFlags) {}
    ~KeepOutcome() {
        s_.lastOut = out_;
        s_.lastCmd = cmd_;
        s_.changeFlags = flags_;
    }
    KeepOutcome(const KeepOutcome&) = delete;
    KeepOutcome& operator=(const KeepOutcome&) = delete;

private:
    Host::State& s_;
    PF_OutData out_;
    PF_Cmd cmd_;
    std::vector<A_long> flags_;
};

}  // namespace

// One command's parameter records, built from the values the host keeps.
struct Records {
    std::vector<PF_ParamDef> defs;
    std::vector<PF_ParamDef*> pointers;
};

namespace {

Records buildRecords(const Host::State& s, const PF_LayerDef* input) {
    Records r;
    r.defs.resize(s.params.size());
    for (size_t i = 0; i < s.params.size(); ++i) {
        r.defs[i] = s.params[i].def;
        r.defs[i].uu.change_flags = PF_ChangeFlag_NONE;
    }
    if (input) r.defs[0].u.ld = *input;
    for (PF_ParamDef& d : r.defs) r.pointers.push_back(&d);
    return r;
}

}  // namespace

Host::Host(std::shared_ptr<Module> module, HostApp app)
    : module_(std::move(module)), app_(app), state_(std::make_unique<State>()) {
    if (!module_) throw std::invalid_argument("no plug-in module");
    state_->host = this;
    state_->app = app;
    state_->faults = &faults_;
    installCallbacks(state_.get());
    DeclaredParam& input = state_->params.emplace_back();
    input.def.param_type = PF_Param_LAYER;
    state_->changeFlags.push_back(0);
}

Host::~Host() {
    try {
        teardownInstance();
    } catch (...) {
        // A destructor reports nothing; the tests look at the records before this point.
    }
}

A_long Host::applId() const { return app_ == HostApp::Premiere ? PF_APPL_ID_PREMIERE : PF_APPL_ID_AFTER_EFFECTS; }
void Host::setIterateThreads(int n) { state_->iterateThreads = n < 0 ? 0 : n; }
int Host::iterateThreads() const { return state_->iterateThreads; }
void Host::setMidFrameAction(std::function<void()> action) { state_->midFrameAction = std::move(action); }

void Host::setInitialOutFlags(A_long outFlags, A_long outFlags2) {
    state_->initialOutFlags = outFlags;
    state_->initialOutFlags2 = outFlags2;
}

// ---------------------------------------------------------------------------------------------
// Calling the entry point

PF_Err Host::invoke(PF_Cmd cmd, void* extra, Records& records, const PF_LayerDef* input, PF_LayerDef* output) {
    State& s = *state_;
    handles::moveUnlocked();
    CurrentCommand current(&s);

    PF_InData in{};
    in.inter = s.inter;
    in.utils = &s.utils;
    in.effect_ref = reinterpret_cast<PF_ProgPtr>(&s);
    in.version = kHostApiVersion;
    in.appl_id = applId();
    in.num_params = static_cast<A_long>(s.params.size());
    in.current_time = 0;
    in.time_step = 1;
    in.time_scale = kTimeScale;
    const PF_LayerDef* frame = input ? input : output;
    in.width = frame ? frame->width : 0;
    in.height = frame ? frame->height : 0;
    in.global_data = s.global;
    in.sequence_data = s.sequence;
    in.pica_basicP = basicSuite();

    PF_OutData out{};
    out.global_data = s.global;
    out.num_params = in.num_params;
    out.sequence_data = s.sequence;
    out.width = in.width;
    out.height = in.height;
    out.out_flags = s.initialOutFlags;
    out.out_flags2 = s.initialOutFlags2;

    s.currentInput = input;
    const PF_Err err = module_->entryPoint()(cmd, &in, &out, records.pointers.data(), output, extra);
    s.currentInput = nullptr;

    for (size_t i = 0; i < records.defs.size() && i < s.changeFlags.size(); ++i)
        s.changeFlags[i] = records.defs[i].uu.change_flags;
    s.lastOut = out;
    s.lastCmd = cmd;
    s.global = out.global_data;
    if (cmd != PF_Cmd_SEQUENCE_FLATTEN && cmd != PF_Cmd_GET_FLATTENED_SEQUENCE_DATA)
        s.sequence = liveOrNull(out.sequence_data);
    return err;
}

// Takes over the values of a UI command: scalar values only when the effect flagged them
// changed (as a host does); arbitrary handles the effect replaced are always taken, so none is
// lost.
void Host::keepValues(PF_Cmd cmd, const Records& records) {
    State& s = *state_;
    for (size_t i = 1; i < s.params.size() && i < records.defs.size(); ++i) {
        PF_ParamDef& kept = s.params[i].def;
        const PF_ParamDef& now = records.defs[i];
        if (kept.param_type == PF_Param_ARBITRARY_DATA) {
            if (now.u.arb_d.value != kept.u.arb_d.value) kept.u.arb_d.value = liveOrNull(now.u.arb_d.value);
            continue;
        }
        if (!isUiCommand(cmd) || !(now.uu.change_flags & PF_ChangeFlag_CHANGED_VALUE)) continue;
        switch (kept.param_type) {
        case PF_Param_SLIDER: kept.u.sd.value = now.u.sd.value; break;
        case PF_Param_POPUP: kept.u.pd.value = now.u.pd.value; break;
        case PF_Param_BUTTON: kept.u.button_d.value = now.u.button_d.value; break;
        default: break;
        }
    }
}

PF_Err Host::send(PF_Cmd cmd, void* extra, World* input, World* output) {
    Records records = buildRecords(*state_, input ? input->def() : nullptr);
    const bool setup = cmd == PF_Cmd_PARAMS_SETUP;
    if (setup) beginParamsSetup();
    const PF_Err err = invoke(cmd, extra, records, input ? input->def() : nullptr, output ? output->def() : nullptr);
    if (setup) {
        state_->inParamsSetup = false;
        state_->numParams = state_->lastOut.num_params;
    } else {
        keepValues(cmd, records);
    }
    return err;
}

// ---------------------------------------------------------------------------------------------
// Commands

PF_Err Host::about() { return send(PF_Cmd_ABOUT); }

PF_Err Host::globalSetup() {
    const PF_Err err = send(PF_Cmd_GLOBAL_SETUP);
    state_->globalDone = true;
    return err;
}

PF_Err Host::globalSetdown() {
    const PF_Err err = send(PF_Cmd_GLOBAL_SETDOWN);
    state_->globalDone = false;
    return err;
}

void Host::beginParamsSetup() {
    disposeArbitraryValues();
    State& s = *state_;
    s.params.resize(1);
    s.changeFlags.assign(1, 0);
    s.customUi.reset();
    s.inParamsSetup = true;
}

PF_Err Host::paramsSetup() {
    PF_Err err = send(PF_Cmd_PARAMS_SETUP);
    state_->paramsDone = err == PF_Err_NONE;
    if (err == PF_Err_NONE) {
        KeepOutcome keep(*state_);
        err = makeValues();
    }
    return err;
}

PF_Err Host::makeValues() {
    for (size_t i = 1; i < state_->params.size(); ++i) {
        PF_ParamDef& def = state_->params[i].def;
        if (def.param_type != PF_Param_ARBITRARY_DATA || def.u.arb_d.value) continue;
        PF_ArbitraryH value = nullptr;
        const PF_Err err = arbNew(static_cast<A_long>(i), &value);
        state_->params[i].def.u.arb_d.value = liveOrNull(value);
        if (err != PF_Err_NONE) return err;
    }
    return PF_Err_NONE;
}

PF_Err Host::sequenceSetup() { return send(PF_Cmd_SEQUENCE_SETUP); }

PF_Err Host::resetupFrom(PF_Handle h) {
    state_->sequence = h;
    const PF_Err err = send(PF_Cmd_SEQUENCE_RESETUP);
    if (h != state_->sequence && handles::isLive(h)) handles::dispose(h);  // the flat record is done with
    return err;
}

PF_Err Host::sequenceResetup(const std::vector<unsigned char>& flat) {
    return resetupFrom(handles::fromBytes(flat));
}

PF_Err Host::sequenceResetupLive() { return resetupFrom(state_->sequence); }

PF_Err Host::flattenCmd(PF_Cmd cmd, std::vector<unsigned char>* flat) {
    if (flat) flat->clear();
    const PF_Handle live = state_->sequence;
    const PF_Err err = send(cmd);
    const PF_Handle out = state_->lastOut.sequence_data;
    if (out && out != live && handles::isLive(out)) {
        if (flat) *flat = handles::bytes(out);
        handles::dispose(out);
    }
    return err;
}

PF_Err Host::sequenceFlatten(std::vector<unsigned char>* flat) { return flattenCmd(PF_Cmd_SEQUENCE_FLATTEN, flat); }

PF_Err Host::getFlattenedSequenceData(std::vector<unsigned char>* flat) {
    return flattenCmd(PF_Cmd_GET_FLATTENED_SEQUENCE_DATA, flat);
}

PF_Err Host::sequenceSetdown() {
    const PF_Err err = send(PF_Cmd_SEQUENCE_SETDOWN);
    if (state_->sequence && handles::isLive(state_->sequence)) handles::dispose(state_->sequence);
    state_->sequence = nullptr;
    return err;
}

PF_Err Host::apply() {
    PF_Err err = globalSetup();
    if (err == PF_Err_NONE) err = paramsSetup();
    if (err == PF_Err_NONE) err = sequenceSetup();
    return err;
}

PF_Err Host::render(World& input, World& output) {
    state_->pixelRequests.clear();
    return send(PF_Cmd_RENDER, nullptr, &input, &output);
}

PF_Err Host::userChangedParam(A_long index) {
    State& s = *state_;
    // Like a host that keeps values for undo, the command works on copies of the arbitrary values.
    std::vector<PF_ArbitraryH> before(s.params.size(), nullptr);
    std::vector<PF_ArbitraryH> given(s.params.size(), nullptr);
    for (size_t i = 1; i < s.params.size(); ++i) {
        if (s.params[i].def.param_type != PF_Param_ARBITRARY_DATA) continue;
        before[i] = s.params[i].def.u.arb_d.value;
        given[i] = before[i];
        if (!before[i]) continue;
        PF_ArbitraryH copy = nullptr;
        if (arbCopy(static_cast<A_long>(i), before[i], &copy) == PF_Err_NONE && liveOrNull(copy)) given[i] = copy;
    }

    Records records = buildRecords(s, nullptr);
    for (size_t i = 1; i < s.params.size(); ++i)
        if (s.params[i].def.param_type == PF_Param_ARBITRARY_DATA) records.defs[i].u.arb_d.value = given[i];
    PF_UserChangedParamExtra extra{index};
    const PF_Err err = invoke(PF_Cmd_USER_CHANGED_PARAM, &extra, records, nullptr, nullptr);
    KeepOutcome keep(s);

    for (size_t i = 1; i < s.params.size(); ++i) {
        if (s.params[i].def.param_type != PF_Param_ARBITRARY_DATA) continue;
        const PF_ArbitraryH after = liveOrNull(records.defs[i].u.arb_d.value);
        const bool changed = records.defs[i].uu.change_flags & PF_ChangeFlag_CHANGED_VALUE;
        if (changed) {
            if (before[i] && after) arbCompare(static_cast<A_long>(i), before[i], after, &s.lastCompare);
            if (before[i] && before[i] != after) keepForUndo(static_cast<int>(i), before[i]);
            s.params[i].def.u.arb_d.value = after;
        } else if (after && after != before[i]) {
            arbDispose(static_cast<A_long>(i), after);  // an unflagged edit is dropped
        }
        if (given[i] && given[i] != after && given[i] != before[i] && handles::isLive(given[i]))
            arbDispose(static_cast<A_long>(i), given[i]);
        records.defs[i].u.arb_d.value = s.params[i].def.u.arb_d.value;  // settled above
    }
    keepValues(PF_Cmd_USER_CHANGED_PARAM, records);
    return err;
}

void Host::keepForUndo(int index, PF_ArbitraryH value) {
    std::vector<PF_ArbitraryH>& kept = state_->undo[index];
    kept.push_back(value);
    if (kept.size() > kUndoDepth) {
        arbDispose(index, kept.front());
        kept.erase(kept.begin());
    }
}

bool Host::undoArbitrary(A_long id) {
    auto it = state_->undo.find(id);
    if (it == state_->undo.end() || it->second.empty()) return false;
    PF_ArbitraryH previous = it->second.back();
    it->second.pop_back();
    PF_ParamDef& def = state_->params.at(id).def;
    if (def.u.arb_d.value) arbDispose(id, def.u.arb_d.value);
    def.u.arb_d.value = previous;
    return true;
}

PF_Err Host::pressButton(const std::string& label) {
    const int index = buttonIndex(label);
    return index < 0 ? PF_Err_INVALID_INDEX : userChangedParam(index);
}

EventResult Host::event(const EventRequest& request) {
    PF_Context context{};
    context.magic = kContextMagic;
    context.w_type = request.window;
    context.reserved = state_.get();
    PF_Context* contextP = &context;

    EventResult result;
    PF_EventExtra& e = result.extra;
    e.contextH = &contextP;
    e.e_type = request.type;
    e.effect_win.index = request.paramIndex;
    e.effect_win.area = request.area;
    e.effect_win.current_frame = request.frame;
    e.effect_win.param_title_frame = PF_Rect{0, request.frame.top, request.frame.left, request.frame.bottom};
    switch (request.type) {
    case PF_Event_DRAW:
        e.u.draw.update_rect = request.frame;
        e.u.draw.depth = 32;
        break;
    case PF_Event_ADJUST_CURSOR:
        e.u.adjust_cursor.screen_point = request.screenPoint;
        e.u.adjust_cursor.modifiers = request.modifiers;
        e.u.adjust_cursor.set_cursor = request.cursor;
        break;
    default:
        e.u.do_click.modifiers = request.modifiers;
        e.u.do_click.screen_point = request.screenPoint;
        e.u.do_click.num_clicks = 1;
        break;
    }
    result.err = send(PF_Cmd_EVENT, &e);
    e.contextH = nullptr;  // the context lived for the command only
    return result;
}

PF_Err Host::arbitrary(PF_ArbParamsExtra* extra) { return send(PF_Cmd_ARBITRARY_CALLBACK, extra); }

// ---------------------------------------------------------------------------------------------
// The arbitrary lifecycle

namespace {
PF_ArbParamsExtra arbRecord(A_long id, A_long which) {
    PF_ArbParamsExtra e{};
    e.which_function = which;
    e.id = static_cast<A_short>(id);
    return e;
}
}  // namespace

void* Host::refcon(A_long id) const {
    if (id <= 0 || static_cast<size_t>(id) >= state_->params.size()) return nullptr;
    const PF_ParamDef& def = state_->params[id].def;
    return def.param_type == PF_Param_ARBITRARY_DATA ? def.u.arb_d.refconPV : nullptr;
}

PF_Err Host::arbNew(A_long id, PF_ArbitraryH* out) {
    PF_ArbParamsExtra e = arbRecord(id, PF_Arbitrary_NEW_FUNC);
    e.u.new_func_params.refconPV = refcon(id);
    e.u.new_func_params.arbPH = out;
    return arbitrary(&e);
}

PF_Err Host::arbCopy(A_long id, PF_ArbitraryH src, PF_ArbitraryH* dst) {
    PF_ArbParamsExtra e = arbRecord(id, PF_Arbitrary_COPY_FUNC);
    e.u.copy_func_params.refconPV = refcon(id);
    e.u.copy_func_params.src_arbH = src;
    e.u.copy_func_params.dst_arbPH = dst;
    return arbitrary(&e);
}

PF_Err Host::arbDispose(A_long id, PF_ArbitraryH h) {
    PF_ArbParamsExtra e = arbRecord(id, PF_Arbitrary_DISPOSE_FUNC);
    e.u.dispose_func_params.refconPV = refcon(id);
    e.u.dispose_func_params.arbH = h;
    return arbitrary(&e);
}

PF_Err Host::arbFlatSize(A_long id, PF_ArbitraryH h, A_u_long* size) {
    PF_ArbParamsExtra e = arbRecord(id, PF_Arbitrary_FLAT_SIZE_FUNC);
    e.u.flat_size_func_params.refconPV = refcon(id);
    e.u.flat_size_func_params.arbH = h;
    e.u.flat_size_func_params.flat_data_sizePLu = size;
    return arbitrary(&e);
}

PF_Err Host::arbFlatten(A_long id, PF_ArbitraryH h, std::vector<unsigned char>* buffer) {
    PF_ArbParamsExtra e = arbRecord(id, PF_Arbitrary_FLATTEN_FUNC);
    e.u.flatten_func_params.refconPV = refcon(id);
    e.u.flatten_func_params.arbH = h;
    e.u.flatten_func_params.buf_sizeLu = buffer ? static_cast<A_u_long>(buffer->size()) : 0;
    e.u.flatten_func_params.flat_dataPV = buffer && !buffer->empty() ? buffer->data() : nullptr;
    return arbitrary(&e);
}

PF_Err Host::arbUnflatten(A_long id, const std::vector<unsigned char>& flat, PF_ArbitraryH* out) {
    PF_ArbParamsExtra e = arbRecord(id, PF_Arbitrary_UNFLATTEN_FUNC);
    e.u.unflatten_func_params.refconPV = refcon(id);
    e.u.unflatten_func_params.buf_sizeLu = static_cast<A_u_long>(flat.size());
    e.u.unflatten_func_params.flat_dataPV = flat.empty() ? nullptr : flat.data();
    e.u.unflatten_func_params.arbPH = out;
    return arbitrary(&e);
}

PF_Err Host::arbCompare(A_long id, PF_ArbitraryH a, PF_ArbitraryH b, PF_ArbCompareResult* result) {
    PF_ArbParamsExtra e = arbRecord(id, PF_Arbitrary_COMPARE_FUNC);
    e.u.compare_func_params.refconPV = refcon(id);
    e.u.compare_func_params.a_arbH = a;
    e.u.compare_func_params.b_arbH = b;
    e.u.compare_func_params.compareP = result;
    return arbitrary(&e);
}

PF_Err Host::flattenValue(A_long id, std::vector<unsigned char>* flat) {
    flat->clear();
    PF_ArbitraryH value = arbitraryValue(id);
    if (!value) return PF_Err_NONE;
    A_u_long size = 0;
    PF_Err err = arbFlatSize(id, value, &size);
    if (err != PF_Err_NONE) return err;
    flat->assign(size, 0);
    return arbFlatten(id, value, flat);
}

void Host::disposeArbitraryValues() {
    State& s = *state_;
    for (auto& [index, kept] : s.undo)
        for (PF_ArbitraryH h : kept) arbDispose(index, h);
    s.undo.clear();
    for (size_t i = 1; i < s.params.size(); ++i) {
        PF_ParamDef& def = s.params[i].def;
        if (def.param_type != PF_Param_ARBITRARY_DATA) continue;
        if (def.u.arb_d.value) arbDispose(static_cast<A_long>(i), def.u.arb_d.value);
        if (def.u.arb_d.dephault) arbDispose(static_cast<A_long>(i), def.u.arb_d.dephault);
        def.u.arb_d.value = nullptr;
        def.u.arb_d.dephault = nullptr;
    }
}

void Host::teardownInstance() {
    faults_ = Faults{};  // cleaning up runs without injected faults
    if (state_->sequence) sequenceSetdown();
    disposeArbitraryValues();
    if (state_->globalDone) globalSetdown();
    state_->checkouts.clear();
}

// ---------------------------------------------------------------------------------------------
// Inspection

int Host::paramCount() const { return static_cast<int>(state_->params.size()); }

const DeclaredParam& Host::param(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= state_->params.size())
        throw std::out_of_range("no parameter " + std::to_string(index));
    return state_->params[index];
}

int Host::buttonIndex(const std::string& label) const {
    for (size_t i = 1; i < state_->params.size(); ++i)
        if (state_->params[i].def.param_type == PF_Param_BUTTON && state_->params[i].label == label)
            return static_cast<int>(i);
    return -1;
}

int Host::paramIndex(const std::string& name) const {
    for (size_t i = 1; i < state_->params.size(); ++i)
        if (name == state_->params[i].def.name) return static_cast<int>(i);
    return -1;
}

A_long Host::value(int index) const {
    const PF_ParamDef& def = param(index).def;
    switch (def.param_type) {
    case PF_Param_SLIDER: return def.u.sd.value;
    case PF_Param_POPUP: return def.u.pd.value;
    case PF_Param_BUTTON: return def.u.button_d.value;
    default: throw std::invalid_argument("parameter " + std::to_string(index) + " has no scalar value");
    }
}

void Host::setValue(int index, A_long v) {
    param(index);  // bounds
    PF_ParamDef& def = state_->params[index].def;
    switch (def.param_type) {
    case PF_Param_SLIDER: def.u.sd.value = v; break;
    case PF_Param_POPUP: def.u.pd.value = v; break;
    case PF_Param_BUTTON: def.u.button_d.value = v; break;
    default: throw std::invalid_argument("parameter " + std::to_string(index) + " has no scalar value");
    }
}

A_long Host::changeFlags(int index) const {
    param(index);
    return state_->changeFlags.at(index);
}

PF_ArbitraryH Host::arbitraryValue(int index) const {
    const PF_ParamDef& def = param(index).def;
    return def.param_type == PF_Param_ARBITRARY_DATA ? def.u.arb_d.value : nullptr;
}

PF_ArbitraryH Host::arbitraryDefault(int index) const {
    const PF_ParamDef& def = param(index).def;
    return def.param_type == PF_Param_ARBITRARY_DATA ? def.u.arb_d.dephault : nullptr;
}

size_t Host::keptArbitraryCopies(int index) const {
    auto it = state_->undo.find(index);
    return it == state_->undo.end() ? 0 : it->second.size();
}

PF_ArbCompareResult Host::lastCompareResult() const { return state_->lastCompare; }
bool Host::customUiRegistered() const { return state_->customUi.has_value(); }
PF_CustomUIInfo Host::customUi() const { return state_->customUi.value_or(PF_CustomUIInfo{}); }
PF_Handle Host::sequenceHandle() const { return state_->sequence; }
std::vector<unsigned char> Host::sequenceBytes() const { return handles::bytes(state_->sequence); }
const PF_OutData& Host::lastOutData() const { return state_->lastOut; }
PF_Cmd Host::lastCommand() const { return state_->lastCmd; }
A_long Host::numParamsDeclared() const { return state_->numParams; }
std::vector<PrPixelFormat> Host::supportedPixelFormats() const { return state_->formats; }
bool Host::wantsMatchingCheckoutFormat() const { return state_->matchCheckoutFormat; }
int Host::outstandingCheckouts() const { return static_cast<int>(state_->checkouts.size()); }
int Host::failedCheckins() const { return state_->failedCheckins; }

int Host::suiteAcquires(const std::string& name) const {
    auto it = state_->acquires.find(name);
    return it == state_->acquires.end() ? 0 : it->second;
}

int Host::suiteReleases(const std::string& name) const {
    auto it = state_->releases.find(name);
    return it == state_->releases.end() ? 0 : it->second;
}

int Host::suitesHeld() const {
    int held = 0;
    for (const auto& [name, n] : state_->acquires) held += n;
    for (const auto& [name, n] : state_->releases) held -= n;
    return held;
}

std::vector<A_long> Host::extraToolsSet() const { return state_->tools; }
int Host::lastIterateThreadCount() const { return state_->lastIterateThreadCount; }
std::vector<PixelRequest> Host::lastPixelRequests() const { return state_->pixelRequests; }
const DrawbotLog& Host::drawbot() const { return state_->drawbot; }

void Host::clearDrawbot() {
    const int live = state_->drawbot.liveObjects;  // objects the effect holds stay valid
    state_->drawbot = DrawbotLog{};
    state_->drawbot.liveObjects = live;
}

void* Host::mainWindow() const { return fakeMainWindow(); }

}  // namespace standin
