// An effect instance record and host worlds made by hand, for tests that call the bridge directly.
#pragma once

#include <cstring>
#include <vector>

#include "host/api/ae_effect.h"
#include "plugin/instance_record.h"
#include "plugin/plugin_data.h"

namespace bridge_test {

// A record as SEQUENCE_SETUP makes it (next instance number, paths in TMPDIR).
class Instance {
public:
    Instance() : data_(constructRecord(memory_)) {}
    ~Instance() { data_->~PluginData(); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    PluginData* operator->() { return data_; }
    PluginData* get() { return data_; }

private:
    alignas(PluginData) unsigned char memory_[sizeof(PluginData)];
    PluginData* data_;
};

// Pixels in host memory, top row first or (negative rowbytes) bottom row first in memory.
class HostWorld {
public:
    HostWorld(int width, int height, int bytesPerPixel, bool bottomUp = false)
        : bytes_(static_cast<size_t>(width) * height * bytesPerPixel + 1) {
        def_.width = width;
        def_.height = height;
        const int rowBytes = width * bytesPerPixel;
        def_.rowbytes = bottomUp ? -rowBytes : rowBytes;
        def_.data = bottomUp && height > 0 ? bytes_.data() + static_cast<size_t>(height - 1) * rowBytes : bytes_.data();
    }
    PF_LayerDef& def() { return def_; }
    void set8(int x, int y, PF_Pixel p) { std::memcpy(at(x, y, 4), &p, 4); }
    void set16(int x, int y, PF_Pixel16 p) { std::memcpy(at(x, y, 8), &p, 8); }

private:
    unsigned char* at(int x, int y, int bpp) {
        return static_cast<unsigned char*>(def_.data) + static_cast<long>(y) * def_.rowbytes + x * bpp;
    }
    std::vector<unsigned char> bytes_;
    PF_LayerDef def_{};
};

// The hidden "UpdateCrash" slider's record.
inline PF_ParamDef updateSlider(A_long value) {
    PF_ParamDef def{};
    def.param_type = PF_Param_SLIDER;
    def.u.sd.value = value;
    return def;
}

}  // namespace bridge_test
