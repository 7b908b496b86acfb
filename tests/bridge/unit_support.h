// For tests that link the bridge directly: records of their own in a private temporary folder,
// and message boxes recorded instead of shown.
#pragma once

#include <string>
#include <vector>

#include "bridge/shared_records.h"
#include "tests/bridge/bridge_test_support.h"

namespace bridge_test {

// Points TMPDIR at a fresh folder and makes the bridge's two records there, as a load would.
class UnitRecords {
public:
    UnitRecords();
    ~UnitRecords();
    ImageMapping& image() { return *fileMapping->data(); }
    LutMapping& lut() { return *lutFileMapping->data(); }
    std::string folder() const { return dir_.path() + "/"; }

private:
    TempDir dir_;
    ScopedEnv tmpdir_;
};

struct Box {
    std::string title;
    std::string text;
    int style;
    int buttons;
};

// Records every message box the plug-in code shows while the object lives.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    const std::vector<Box>& boxes() const { return boxes_; }
    void onBox(const char* title, const char* text, int style, int buttons);
    // Called while a box is up (before it is recorded), to look at the state at that moment.
    void setWhileShown(void (*callback)(void* context), void* context) {
        whileShown_ = callback;
        whileShownContext_ = context;
    }

private:
    std::vector<Box> boxes_;
    void (*whileShown_)(void*) = nullptr;
    void* whileShownContext_ = nullptr;
};

}  // namespace bridge_test
