/*
 * Gives bridge tests state of their own: UnitRecords makes the two global record mappings afresh
 * while TMPDIR points at a private folder and releases them when it goes. BoxRecorder registers
 * itself as the dialog hooks' context, so each message box reaches onBox, which runs the optional
 * while-shown callback and then stores the box.
 */
#include "tests/bridge/unit_support.h"

#include "platform/dialog_hooks.h"

// The records of the tests: null until a test makes them (the bridge's load-time definitions are
// not linked into these tests).
std::unique_ptr<MemoryMappingFile<ImageMapping>> fileMapping;
std::unique_ptr<MemoryMappingFile<LutMapping>> lutFileMapping;

namespace bridge_test {

// dir_ is declared before tmpdir_, so the folder exists before TMPDIR is pointed at it, and both
// are in place before the mappings are made.
UnitRecords::UnitRecords() : tmpdir_("TMPDIR", dir_.path().c_str()) {
    fileMapping = std::make_unique<MemoryMappingFile<ImageMapping>>(kImageMappingName, sizeof(ImageMapping), true, true);
    lutFileMapping = std::make_unique<MemoryMappingFile<LutMapping>>(kLutMappingName, sizeof(LutMapping), true, true);
}

UnitRecords::~UnitRecords() {
    fileMapping.reset();
    lutFileMapping.reset();
}

namespace {
int recordBox(void* ctx, const char* title, const char* message, int style, int buttons) {
    static_cast<BoxRecorder*>(ctx)->onBox(title, message, style, buttons);
    return 0;
}
}  // namespace

BoxRecorder::BoxRecorder() {
    KolvaneDialogHooks hooks{};
    hooks.ctx = this;
    hooks.messageBox = recordBox;
    KolvaneSetDialogHooks(&hooks);
}

BoxRecorder::~BoxRecorder() {
    KolvaneSetDialogHooks(nullptr);
}

void BoxRecorder::onBox(const char* title, const char* text, int style, int buttons) {
    if (whileShown_) whileShown_(whileShownContext_);
    // A null title or text is stored as an empty string.
    boxes_.push_back({title ? title : "", text ? text : "", style, buttons});
}

}  // namespace bridge_test
