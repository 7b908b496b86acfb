// The per-instance record that lives in the effect's sequence-data handle.
#pragma once

#include <cstdint>
#include <vector>

#include "core/lut.h"
#include "host/api/ae_effect.h"

class LutGallery;

// The host may move the handle's bytes between commands, so every member must survive a byte-for-
// byte move: plain values and pointers to heap memory only (see Lut). The record is built with
// placement new in zeroed handle memory and destroyed in place at setdown.
struct PluginData {
    int32_t instanceId = 0;
    int32_t reserved0 = 0;  // kept zero: a live record then reads as an empty flat-record marker
    // A record is live only while it carries this process's random token and its id is registered
    // (instance_record.h): bytes from a project file never pass for a record made here.
    uint64_t liveToken = 0;
    uint64_t recordId = 0;
    PF_LayerDef* sourceWorld = nullptr;   // owned copy of the hidden layer's world record
    PrPixelFormat pixelFormat = PF_PixelFormat_INVALID;
    PF_ParamDef layerParam{};             // hidden layer, kept checked out between renders
    bool layerCheckedOut = false;         // nothing to check in before the first check-out
    bool awaitingBridge = false;          // poll the desktop application's LUT at every render
    LutGallery* gallery = nullptr;        // owned LUT Manager window object
    char* tempFolder = nullptr;           // owned, with trailing separator
    char* presetPath = nullptr;           // owned: tempFolder + "LutPreset" + instanceId + ".kvp"
    char* presetSavePath = nullptr;       // owned: tempFolder + "LutPresetSave.kvp"
    bool applyEnabled = false;
    PF_ParamDef* saveParam = nullptr;     // host record of "SaveParam", valid during one command
    float blend = 0.0f;
    Lut lut;
    int32_t presetSize = 0;
    std::vector<unsigned char> preset;
    int32_t lutNameLength = 0;
    char* lutName = nullptr;              // owned, NUL-terminated; null when none

    PluginData() = default;
    ~PluginData();
    PluginData(const PluginData&) = delete;
    PluginData& operator=(const PluginData&) = delete;
};
