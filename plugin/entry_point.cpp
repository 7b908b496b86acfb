// The one function the host calls: dispatches each command to its handler and keeps every error
// inside the plug-in (the host's process must never end because of it).
#include <cxxabi.h>

#include <new>
#include <string>

#include "bridge/message_box.h"
#include "plugin/handlers.h"
#include "plugin/messages.h"

namespace {

PF_Err dispatch(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                void* extra) {
    switch (cmd) {
        case PF_Cmd_ABOUT: return About(in_data, out_data, params, output);
        case PF_Cmd_GLOBAL_SETUP: return GlobalSetup(in_data, out_data, params, output);
        case PF_Cmd_GLOBAL_SETDOWN: return PF_Err_NONE;
        case PF_Cmd_PARAMS_SETUP: return ParamsSetup(in_data, out_data, params, output);
        case PF_Cmd_SEQUENCE_SETUP: return SequenceSetup(in_data, out_data);
        case PF_Cmd_SEQUENCE_RESETUP: return SequenceResetup(in_data, out_data);
        case PF_Cmd_SEQUENCE_FLATTEN:
        case PF_Cmd_GET_FLATTENED_SEQUENCE_DATA: return SequenceFlatten(in_data, out_data);
        case PF_Cmd_SEQUENCE_SETDOWN: return SequenceSetdown(in_data, out_data);
        case PF_Cmd_RENDER: return Render(in_data, out_data, params, output);
        case PF_Cmd_USER_CHANGED_PARAM:
            return UserChangedParam(in_data, out_data, params, static_cast<PF_UserChangedParamExtra*>(extra));
        case PF_Cmd_EVENT: return HandleEvent(in_data, out_data, params, output, static_cast<PF_EventExtra*>(extra));
        case PF_Cmd_ARBITRARY_CALLBACK:
            return HandleArbitrary(in_data, out_data, params, output, static_cast<PF_ArbParamsExtra*>(extra));
        default: return PF_Err_NONE;
    }
}

// The message box of an integer error; nothing it does may escape.
void reportIntegerError(A_Err n) noexcept {
    try {
        showMessage(kErrorBoxTitle, kEntryPointErrorText + std::to_string(n));
    } catch (...) {
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data,
                                                                        PF_OutData* out_data, PF_ParamDef* params[],
                                                                        PF_LayerDef* output, void* extra) {
    PF_Err result = PF_Err_NONE;
    if (cmd > PF_Cmd_GET_FLATTENED_SEQUENCE_DATA) return result;
    try {
        result = dispatch(cmd, in_data, out_data, params, output, extra);
    } catch (A_Err n) {
        // A suite the host could not supply (13 or 516), or another host error code.
        reportIntegerError(n);
        result = n;
    } catch (const std::bad_alloc&) {
        result = PF_Err_OUT_OF_MEMORY;
    } catch (abi::__forced_unwind&) {
        throw;  // the host's thread is being cancelled: let it go
    } catch (...) {
        // A damaged flat record or another failure: the command fails, the instance stays usable.
        result = PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    return result;
}
