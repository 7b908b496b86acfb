// The two steps that end every LUT change of an instance.
#pragma once

#include "host/api/ae_effect.h"

class Lut;
struct PluginData;

// Steps the hidden "UpdateCrash" slider ((value + 1) % 100) and marks it changed.
void sendUpdateEvent(PF_ParamDef* def);

// Stores a copy of lut in the "SaveParam" value behind data->saveParam and sets the parameter's
// change flags to PF_ChangeFlag_CHANGED_VALUE; a missing value is skipped.
void storeSaveParam(PluginData* data, const Lut& lut);
