// SEQUENCE_RESETUP from bytes a project file could hold, then what a host does next with the
// instance: render a frame, flatten it and set it down. The first byte picks the record's length:
// as given, or the length of a live record (so records that look live are met at once), or a byte
// copy of another instance's live record with the input laid over it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/effect_host.h"
#include "plugin/plugin_data.h"

namespace {

std::vector<unsigned char> recordFrom(const uint8_t* data, size_t size, standin::Host& other) {
    const uint8_t mode = data[0] % 3;
    std::vector<unsigned char> bytes(data + 1, data + size);
    if (mode == 1) bytes.resize(sizeof(PluginData));
    if (mode == 2) {
        std::vector<unsigned char> live = other.sequenceBytes();
        for (size_t i = 0; i < bytes.size() && i < live.size(); ++i) live[i] ^= bytes[i];
        bytes = live;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static std::unique_ptr<standin::Host> other = [] {
        auto host = fuzzhost::hostWithoutRecord();
        host->sequenceSetup();
        return host;
    }();
    auto host = fuzzhost::hostWithoutRecord();
    host->setRenderChoice(2);  // the CPU path: every input stays in this process
    host->sequenceResetup(recordFrom(data, size, *other));

    standin::World in(4, 3, standin::Depth::Eight);
    standin::World out(4, 3, standin::Depth::Eight);
    host->render(in, out);
    std::vector<unsigned char> flat;
    host->sequenceFlatten(&flat);
    host->sequenceSetdown();
    return 0;
}
