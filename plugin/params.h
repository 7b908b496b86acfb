// The effect's parameters: their positions in the host's params array (also their ids) and names.
#pragma once

enum ParamIndex : int {
    kParamInput = 0,  // the input layer, supplied by the host
    kParamPath = 1,
    kParamOpenLutManager = 2,
    kParamOpenKolvane = 3,
    kParamChooseLutFile = 4,
    kParamNextLut = 5,
    kParamPreviousLut = 6,
    kParamBlend = 7,
    kParamRender = 8,
    kParamSave = 9,
    kParamUpdate = 10,
    kParamHiddenLayer = 11,
    kParamCount = 12,
};

// "Change render:" choices (the host numbers popup choices from 1).
enum RenderChoice : int { kRenderOpenCL = 1, kRenderCPU = 2 };

constexpr const char* strPath_ParamName = "Path to LUT:";
constexpr const char* strGallery_ParamName = "Open LUT Manager";
constexpr const char* strKVN_ParamName = "Open Kolvane";
constexpr const char* strOpenFile_ParamName = "Choose LUT File";
constexpr const char* strNext_ParamName = "Next LUT";
constexpr const char* strPrev_ParamName = "Previous LUT";
constexpr const char* strBlend_ParamName = "Blend";
constexpr const char* strSave_ParamName = "SaveParam";
constexpr const char* strUpdate_ParamName = "UpdateCrash";
