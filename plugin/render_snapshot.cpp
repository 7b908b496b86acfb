#include "plugin/render_snapshot.h"

#include <mutex>
#include <utility>

#include "core/lut_cpu.h"
#include "plugin/plugin_data.h"

namespace {

// One lock for the process: instances never share a record, and holding it costs a few copies.
std::mutex& lutLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

RenderSnapshot takeRenderSnapshot(const PluginData& data, float blend) {
    RenderSnapshot snapshot;
    snapshot.blend = blend;
    std::lock_guard<std::mutex> guard(lutLock());
    const Lut& lut = data.lut;
    if (!lut.isLoaded() || !lut.getData() || lut.getDimSize() <= 0) return snapshot;
    snapshot.table = lut.getTable();
    snapshot.dimSize = lut.getDimSize();
    snapshot.inputRange0 = lut.getInputRange0();
    snapshot.inputRange1 = lut.getInputRange1();
    snapshot.useRange = lutUsesInputRange(snapshot.inputRange0, snapshot.inputRange1);
    return snapshot;
}

void replaceInstanceLut(PluginData& data, Lut lut) {
    Lut old;
    {
        std::lock_guard<std::mutex> guard(lutLock());
        old = std::move(data.lut);
        data.lut = std::move(lut);
    }
    // `old` goes here, outside the lock, with its table when it was the last owner.
}
