// The callbacks the host hands over in in_data: parameters, custom UI, layer check-out,
// handles, copy and ANSI sprintf.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/standin/host_state.h"

namespace standin {
namespace {

thread_local Host::State* tCurrent = nullptr;

Host::State* stateOf(PF_ProgPtr effect_ref) { return reinterpret_cast<Host::State*>(effect_ref); }

PF_Err addParam(PF_ProgPtr effect_ref, A_long index, PF_ParamDef* def) {
    Host::State* s = stateOf(effect_ref);
    if (!s || !def) return PF_Err_BAD_CALLBACK_PARAM;
    if (!s->inParamsSetup) return PF_Err_INVALID_CALLBACK;
    const A_long next = static_cast<A_long>(s->params.size());
    if (index != -1 && index != next) return PF_Err_INVALID_INDEX;
    if (s->faults->failAddParamAt == next) return s->faults->addParamError;

    DeclaredParam& p = s->params.emplace_back();
    p.def = *def;
    p.def.name[sizeof p.def.name - 1] = '\0';
    // The effect's strings may be temporaries: the host keeps its own copies.
    if (def->param_type == PF_Param_POPUP) {
        p.label = def->u.pd.namesptr ? def->u.pd.namesptr : "";
        p.def.u.pd.namesptr = p.label.c_str();
    } else if (def->param_type == PF_Param_BUTTON) {
        p.label = def->u.button_d.namesptr ? def->u.button_d.namesptr : "";
        p.def.u.button_d.namesptr = p.label.c_str();
    }
    s->changeFlags.push_back(0);
    return PF_Err_NONE;
}

PF_Err registerUi(PF_ProgPtr effect_ref, PF_CustomUIInfo* info) {
    Host::State* s = stateOf(effect_ref);
    if (!s || !info) return PF_Err_BAD_CALLBACK_PARAM;
    if (s->faults->failRegisterUi) return s->faults->registerUiError;
    s->customUi = *info;
    return PF_Err_NONE;
}

PF_Err checkoutParam(PF_ProgPtr effect_ref, A_long index, A_long what_time, A_long time_step,
                     A_u_long time_scale, PF_ParamDef* param) {
    Host::State* s = stateOf(effect_ref);
    if (!s || !param) return PF_Err_BAD_CALLBACK_PARAM;
    if (index < 0 || index >= static_cast<A_long>(s->params.size())) return PF_Err_INVALID_INDEX;
    const PF_ParamDef& declared = s->params[index].def;
    if (index != 0 && declared.param_type != PF_Param_LAYER) {
        *param = declared;  // a value check-out: the current record, nothing to hold
        param->uu.change_flags = 0;
        return PF_Err_NONE;
    }
    // A layer: a host-owned copy of the frame, valid until it is checked in.
    Checkout checkout;
    if (s->currentInput && s->currentInput->data) {
        checkout.frame = std::make_unique<World>(checkedOutCopy(s, *s->currentInput));
    }
    const void* token = reinterpret_cast<const void*>(static_cast<intptr_t>(s->nextToken++));
    std::memset(param, 0, sizeof *param);
    param->param_type = PF_Param_LAYER;
    if (checkout.frame) param->u.ld = *checkout.frame->def();
    param->u.ld.platform_ref = const_cast<void*>(token);
    param->u.ld.dephault = declared.u.ld.dephault;
    s->checkouts.emplace(token, std::move(checkout));
    return PF_Err_NONE;
}

PF_Err checkinParam(PF_ProgPtr effect_ref, PF_ParamDef* param) {
    Host::State* s = stateOf(effect_ref);
    if (!s || !param) return PF_Err_BAD_CALLBACK_PARAM;
    if (param->param_type != PF_Param_LAYER) return PF_Err_NONE;
    auto it = s->checkouts.find(param->u.ld.platform_ref);
    if (it == s->checkouts.end()) {
        ++s->failedCheckins;
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    s->checkouts.erase(it);
    return PF_Err_NONE;
}

bool newHandleAllowed() {
    Host::State* s = currentState();
    if (!s) return true;
    Faults& f = *s->faults;
    if (f.failNewHandle) return false;
    if (f.newHandleBudget == 0) return false;
    if (f.newHandleBudget > 0) --f.newHandleBudget;
    return true;
}

}  // namespace

PF_Handle effectNewHandle(A_u_long size) { return newHandleAllowed() ? handles::create(size) : nullptr; }

void* effectLockHandle(PF_Handle h) {
    Host::State* s = currentState();
    if (s && s->faults->failLock) return nullptr;
    return handles::lock(h);
}

int effectSprintf(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vsprintf(buffer, format, args);
    va_end(args);
    return n;
}

Host::State* currentState() { return tCurrent; }

CurrentCommand::CurrentCommand(Host::State* state) : previous_(tCurrent) { tCurrent = state; }
CurrentCommand::~CurrentCommand() { tCurrent = previous_; }

void installCallbacks(Host::State* state) {
    state->inter.checkout_param = &checkoutParam;
    state->inter.checkin_param = &checkinParam;
    state->inter.add_param = &addParam;
    state->inter.register_ui = &registerUi;
    state->utils.copy = &copyWorld;
    state->utils.host_new_handle = &effectNewHandle;
    state->utils.host_lock_handle = &effectLockHandle;
    state->utils.host_unlock_handle = &handles::unlock;
    state->utils.host_dispose_handle = &handles::dispose;
    state->utils.host_get_handle_size = &handles::size;
    state->utils.ansi.sprintf = &effectSprintf;
}

}  // namespace standin
