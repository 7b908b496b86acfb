// The hidden "SaveParam" value: a host handle holding one Lut record. The record shares its LUT's
// table, so a value the host keeps (for undo) stays valid after the instance lets the table go.
#pragma once

#include "core/lut.h"
#include "host/api/ae_effect.h"

// Makes a value holding the empty Lut into *arbPH (null when no handle could be made or locked).
PF_Err ArbNewDefault(PF_InData* in_data, PF_OutData* out_data, void* refcon, PF_ArbitraryH* arbPH);

// Releases the record (its share of the table) and the handle.
PF_Err ArbDispose(PF_InData* in_data, PF_OutData* out_data, void* refcon, PF_ArbitraryH arbH);

// Replaces the record a value holds, straight in its memory; false when there is no value.
bool storeArbRecord(PF_ArbitraryH value, const Lut& lut);
