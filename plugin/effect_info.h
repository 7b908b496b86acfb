// What the effect says about itself: name, description, version.
#pragma once

#include "host/api/ae_effect.h"

constexpr const char* strName = "Kolvane Plug-In";
constexpr const char* strDescription = "For super using lut fileses and many problems with your PC.";

constexpr A_long kMajorVersion = 1;
constexpr A_long kMinorVersion = 0;
