#include "plugin/instance_record.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <random>
#include <unordered_map>

#include "bridge/temp_folder.h"
#include "plugin/render_snapshot.h"

int32_t PluginsCount = 0;

namespace {

// Random per process: a record written into a project by another process (or crafted) cannot
// carry it except by a 1 in 2^64 guess.
uint64_t processToken() {
    static const uint64_t token = [] {
        std::random_device device;
        uint64_t value = 0;
        while (value == 0) value = (static_cast<uint64_t>(device()) << 32) ^ device();
        return value;
    }();
    return token;
}

// The records made here and not yet set down, by id. The handle is what the record lives in; the
// host may move its memory, never the handle itself.
class LiveRecords {
public:
    uint64_t add(PF_Handle home) {
        std::lock_guard<std::mutex> guard(mutex_);
        const uint64_t id = nextId_++;
        homes_[id] = home;
        return id;
    }
    void remove(uint64_t id) {
        std::lock_guard<std::mutex> guard(mutex_);
        homes_.erase(id);
    }
    PF_Handle home(uint64_t id) const {
        std::lock_guard<std::mutex> guard(mutex_);
        const auto it = homes_.find(id);
        return it == homes_.end() ? nullptr : it->second;
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<uint64_t, PF_Handle> homes_;
    uint64_t nextId_ = 1;
};

LiveRecords& liveRecords() {
    static LiveRecords* records = new LiveRecords;  // never destroyed: records may outlive statics
    return *records;
}

// The registered handle of a record that carries this process's token; null otherwise. Only the
// two words are read, by copy, so any bytes of the right size are safe to test.
PF_Handle registeredHome(const void* memory, uint64_t size) {
    if (!memory || size != sizeof(PluginData)) return nullptr;
    uint64_t token = 0, id = 0;
    const char* bytes = static_cast<const char*>(memory);
    std::memcpy(&token, bytes + offsetof(PluginData, liveToken), sizeof token);
    std::memcpy(&id, bytes + offsetof(PluginData, recordId), sizeof id);
    if (token != processToken() || id == 0) return nullptr;
    return liveRecords().home(id);
}

uint64_t handleSize(const PF_InData* in_data, PF_Handle h) {
    if (in_data && in_data->utils && in_data->utils->host_get_handle_size)
        return in_data->utils->host_get_handle_size(h);
    return sizeof(PluginData);
}

}  // namespace

PluginData* constructRecord(void* memory, PF_Handle home) {
    std::memset(memory, 0, sizeof(PluginData));
    PluginData* data = new (memory) PluginData();
    try {
        data->instanceId = PluginsCount++;
        const std::string folder = temporaryFolder();
        data->tempFolder = duplicateText(folder);
        data->presetPath = duplicateText(folder + "LutPreset" + std::to_string(data->instanceId) + ".kvp");
        data->presetSavePath = duplicateText(folder + "LutPresetSave.kvp");
        data->sourceWorld = new PF_LayerDef{};
        data->pixelFormat = PF_PixelFormat_INVALID;
        if (home) {
            data->recordId = liveRecords().add(home);
            data->liveToken = processToken();
        }
    } catch (...) {
        data->~PluginData();
        std::memset(memory, 0, sizeof(PluginData));
        throw;
    }
    return data;
}

void releaseRecord(PluginData* data) {
    if (data->liveToken == processToken() && data->recordId != 0) liveRecords().remove(data->recordId);
    replaceInstanceLut(*data, Lut());  // a frame still rendering keeps its own reference
    data->~PluginData();
    std::memset(static_cast<void*>(data), 0, sizeof(PluginData));
    new (data) PluginData();
}

PluginData* liveRecord(const PF_InData* in_data, PF_Handle h) {
    if (!h || !*h) return nullptr;
    return registeredHome(*h, handleSize(in_data, h)) == h ? static_cast<PluginData*>(*h) : nullptr;
}

PF_Handle originalOfCopy(const void* memory, uint64_t size) {
    PF_Handle home = registeredHome(memory, size);
    return home && *home != memory ? home : nullptr;
}

void copyRecordContents(PluginData& to, const PluginData& from) {
    // The table as one frame would see it: size, range and table that belong together.
    const RenderSnapshot lut = takeRenderSnapshot(from, 0.0f);
    if (lut.hasTable()) {
        // Its size is the original's, whichever limit let that table in.
        std::shared_ptr<float[]> table = Lut::allocateTable(lut.dimSize, lut.dimSize);
        if (!table) throw std::bad_alloc();
        const std::size_t n = static_cast<std::size_t>(lut.dimSize);
        std::memcpy(table.get(), lut.table.get(), n * n * n * 4 * sizeof(float));
        replaceInstanceLut(to, Lut(table, lut.dimSize, lut.inputRange0, lut.inputRange1, from.lut.getName()));
    }
    to.preset = from.preset;
    to.presetSize = from.presetSize;
    if (from.lutName) setLutName(&to, from.lutName);
    to.applyEnabled = from.applyEnabled && lut.hasTable();
}

char* duplicateText(const std::string& text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void setLutName(PluginData* data, const std::string& name) {
    char* copy = duplicateText(name);
    delete[] data->lutName;
    data->lutName = copy;
    data->lutNameLength = static_cast<int32_t>(name.size());
}
