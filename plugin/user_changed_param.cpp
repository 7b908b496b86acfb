// USER_CHANGED_PARAM: a button was pressed; hand it to its action.
#include "bridge/kolvane_bridge.h"
#include "host/api/ae_suites.h"
#include "plugin/handlers.h"
#include "plugin/instance_record.h"
#include "plugin/lut_actions.h"
#include "plugin/params.h"

namespace {

// The host's main window, as a parent for the LUT Manager.
void* hostMainWindow(PF_InData* in_data) {
    void* mainWindow = nullptr;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    suites.UtilitySuite3()->AEGP_GetMainHWND(&mainWindow);
    return mainWindow;
}

}  // namespace

PF_Err UserChangedParam(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                        PF_UserChangedParamExtra* extra) {
    // The record is used in place: this command does not lock the handle.
    PluginData* data = liveRecord(in_data, out_data->sequence_data);
    if (!data) return PF_Err_NONE;

    // The host's records are valid for this command only.
    data->saveParam = params[kParamSave];
    params[kParamSave]->uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;

    PF_ParamDef* update = params[kParamUpdate];
    switch (extra ? extra->param_index : -1) {
        case kParamOpenLutManager: return openLutGallery(data, update, out_data, hostMainWindow(in_data));
        case kParamOpenKolvane: return openKolvane(data, update, out_data);
        case kParamChooseLutFile: return openLutFile(data, update, out_data);
        case kParamNextLut: return nextPrevLutFile(data, update, out_data, true);
        case kParamPreviousLut: return nextPrevLutFile(data, update, out_data, false);
        default: return PF_Err_NONE;
    }
}
