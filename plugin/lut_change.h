// The two steps that end every LUT change of an instance.
#pragma once

#include "host/api/ae_effect.h"

class Lut;
struct PluginData;

// Steps the hidden "UpdateCrash" slider ((value + 1) % 100) and marks it changed.
void sendUpdateEvent(PF_ParamDef* def);

// Stores a copy of lut in the "SaveParam" value behind data->saveParam (creating a default value
// when the host holds none) and sets the parameter's change flags to PF_ChangeFlag_CHANGED_VALUE.
void storeSaveParam(PluginData* data, const Lut& lut);
