// Texts the effect shows to the user.
#pragma once

constexpr const char* kNewerVersionMessage =
    "This preset was saved with a newer version of Kolvane plug-in. Please update it to load the project "
    "correctly.";

constexpr const char* kErrorBoxTitle = "Error in Kolvane";
constexpr const char* kEntryPointErrorText = "Exception in EntryPointFunc Error ";
