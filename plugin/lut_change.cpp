// The two steps that end every LUT change: the SaveParam value and the update slider.
#include "plugin/lut_change.h"

#include "plugin/arb_param.h"
#include "plugin/plugin_data.h"

void sendUpdateEvent(PF_ParamDef* def) {
    if (!def) return;
    // Runs 0..99 and round again, never reaching the declared maximum.
    def->u.sd.value = (def->u.sd.value + 1) % 100;
    def->uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
}

void storeSaveParam(PluginData* data, const Lut& lut) {
    PF_ParamDef* def = data ? data->saveParam : nullptr;
    // A missing value (the host could not make one) is skipped; the instance keeps its LUT anyway.
    if (!def || !storeArbRecord(def->u.arb_d.value, lut)) return;
    def->uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
}
