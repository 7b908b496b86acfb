// Shared by the effect's tests: the real module loaded once per test process (with a fresh
// TMPDIR), LUT files written on the fly, and small readers of the records the effect writes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/standin/standin.h"
#include "plugin/plugin_data.h"

namespace plugintest {

// The module under test, loaded on first use after TMPDIR was pointed at scratchDir().
std::shared_ptr<standin::Module> module();

// A fresh folder of this test process, removed when the process ends.
const std::string& scratchDir();

struct Rgb {
    float r, g, b;
};
using ColourFn = std::function<Rgb(int r, int g, int b, int n)>;

// The identity: sample (r, g, b) of an N table is (r, g, b) / (N - 1).
Rgb identity(int r, int g, int b, int n);

// Writes a .cube with N^3 entries from f (red fastest) into scratchDir(); `extra` lines go after
// the size line. Returns the path.
std::string writeCube(const std::string& name, int n, const ColourFn& f, const std::string& extra = "");
// Writes a .3dl with N samples a side (10-bit values, blue fastest). Returns the path.
std::string write3dl(const std::string& name, int n, const ColourFn& f);
// Writes any text.
std::string writeText(const std::string& name, const std::string& text);

// A host with the effect applied (GLOBAL_SETUP, PARAMS_SETUP with values, SEQUENCE_SETUP).
std::unique_ptr<standin::Host> appliedHost(standin::HostApp app = standin::HostApp::AfterEffects);

// Presses "Choose LUT File" with `path` as the file dialog's answer.
PF_Err chooseLut(standin::Host& host, const std::string& path);

// USER_CHANGED_PARAM for parameter `index` as one command, so that lastOutData() and
// changeFlags() show what the effect left (pressButton follows it with the host's own
// arbitrary-value requests).
PF_Err userChangedParamAlone(standin::Host& host, A_long index);

// userChangedParamAlone with out_flags cleared first; the out_flags the effect left.
A_long pressAlone(standin::Host& host, A_long index);

// The instance record, read in place (valid until the next command moves the handle).
const PluginData* record(const standin::Host& host);

// An 8-bit frame with every byte value on some channel, and varied alpha.
standin::World testFrame8(int width, int height, standin::RowOrder order = standin::RowOrder::TopDown);

// Little-endian readers of flat records.
int32_t int32At(const std::vector<unsigned char>& bytes, size_t offset);
float floatAt(const std::vector<unsigned char>& bytes, size_t offset);

}  // namespace plugintest
