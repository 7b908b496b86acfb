// Saving and reopening a project: the parameter values, each arbitrary value's flat record and
// the instance's flat sequence record in one little-endian file.
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/standin/host_state.h"

namespace standin {
namespace {

const char kMagic[8] = {'K', 'V', 'P', 'R', 'O', 'J', 0, 1};

struct Project {
    struct Scalar {
        int32_t index, type, value;
    };
    struct Blob {
        int32_t index;
        std::vector<unsigned char> bytes;
    };
    std::vector<Scalar> scalars;
    std::vector<Blob> arbitrary;
    std::vector<unsigned char> sequence;
};

void put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putBytes(std::vector<unsigned char>& out, const std::vector<unsigned char>& bytes) {
    put32(out, static_cast<uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Reads a project file's bytes; every count is checked against what is left.
class Reader {
public:
    explicit Reader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    uint32_t get32() {
        need(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return v;
    }
    std::vector<unsigned char> getBytes() {
        const uint32_t n = get32();
        need(n);
        std::vector<unsigned char> v(bytes_.begin() + pos_, bytes_.begin() + pos_ + n);
        pos_ += n;
        return v;
    }
    void expectMagic() {
        need(sizeof kMagic);
        if (std::memcmp(bytes_.data(), kMagic, sizeof kMagic) != 0) throw std::runtime_error("not a project file");
        pos_ += sizeof kMagic;
    }
    bool atEnd() const { return pos_ == bytes_.size(); }

private:
    void need(size_t n) const {
        if (bytes_.size() - pos_ < n) throw std::runtime_error("the project file is truncated");
    }
    const std::vector<unsigned char>& bytes_;
    size_t pos_ = 0;
};

Project parse(const std::vector<unsigned char>& bytes) {
    Reader r(bytes);
    r.expectMagic();
    Project p;
    const uint32_t scalars = r.get32();
    for (uint32_t i = 0; i < scalars; ++i) {
        Project::Scalar s;
        s.index = static_cast<int32_t>(r.get32());
        s.type = static_cast<int32_t>(r.get32());
        s.value = static_cast<int32_t>(r.get32());
        p.scalars.push_back(s);
    }
    const uint32_t blobs = r.get32();
    for (uint32_t i = 0; i < blobs; ++i) {
        Project::Blob b;
        b.index = static_cast<int32_t>(r.get32());
        b.bytes = r.getBytes();
        p.arbitrary.push_back(std::move(b));
    }
    p.sequence = r.getBytes();
    if (!r.atEnd()) throw std::runtime_error("the project file has trailing bytes");
    return p;
}

}  // namespace

PF_Err Host::saveProject(const std::string& path) {
    std::vector<unsigned char> out(std::begin(kMagic), std::end(kMagic));
    std::vector<unsigned char> scalars, blobs;
    uint32_t scalarCount = 0, blobCount = 0;
    for (int i = 1; i < paramCount(); ++i) {
        const PF_ParamDef& def = state_->params[i].def;
        if (def.param_type == PF_Param_SLIDER || def.param_type == PF_Param_POPUP) {
            put32(scalars, static_cast<uint32_t>(i));
            put32(scalars, static_cast<uint32_t>(def.param_type));
            put32(scalars, static_cast<uint32_t>(value(i)));
            ++scalarCount;
        } else if (def.param_type == PF_Param_ARBITRARY_DATA && def.u.arb_d.value) {
            std::vector<unsigned char> flat;
            const PF_Err err = flattenValue(i, &flat);
            if (err != PF_Err_NONE) return err;
            put32(blobs, static_cast<uint32_t>(i));
            putBytes(blobs, flat);
            ++blobCount;
        }
    }
    std::vector<unsigned char> sequence;
    const PF_Err err = sequenceFlatten(&sequence);
    if (err != PF_Err_NONE) return err;

    put32(out, scalarCount);
    out.insert(out.end(), scalars.begin(), scalars.end());
    put32(out, blobCount);
    out.insert(out.end(), blobs.begin(), blobs.end());
    putBytes(out, sequence);

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file) throw std::runtime_error("cannot write the project file " + path);
    return PF_Err_NONE;
}

PF_Err Host::openProject(const std::string& path) {
    if (state_->globalDone || state_->sequence) throw std::logic_error("a project opens in a fresh host");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the project file " + path);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) throw std::runtime_error("cannot read the project file " + path);
    const Project project = parse(bytes);

    PF_Err err = globalSetup();
    if (err != PF_Err_NONE) return err;
    err = send(PF_Cmd_PARAMS_SETUP);
    state_->paramsDone = err == PF_Err_NONE;
    if (err != PF_Err_NONE) return err;

    for (const Project::Scalar& s : project.scalars)
        if (s.index > 0 && s.index < paramCount() && state_->params[s.index].def.param_type == s.type)
            setValue(s.index, s.value);
    std::vector<bool> restored(paramCount(), false);
    for (const Project::Blob& b : project.arbitrary) {
        if (b.index <= 0 || b.index >= paramCount() || restored[b.index]) continue;
        restored[b.index] = true;
        PF_ParamDef& def = state_->params[b.index].def;
        if (def.param_type != PF_Param_ARBITRARY_DATA || def.u.arb_d.value) continue;
        PF_ArbitraryH value = nullptr;
        err = arbUnflatten(b.index, b.bytes, &value);
        state_->params[b.index].def.u.arb_d.value = handles::isLive(value) ? value : nullptr;
        if (err != PF_Err_NONE) return err;
    }
    // Values the project did not hold start as new defaults; a value whose UNFLATTEN gave
    // nothing stays missing, as the effect left it.
    for (int i = 1; i < paramCount(); ++i) {
        PF_ParamDef& def = state_->params[i].def;
        if (def.param_type != PF_Param_ARBITRARY_DATA || restored[i] || def.u.arb_d.value) continue;
        PF_ArbitraryH value = nullptr;
        err = arbNew(i, &value);
        state_->params[i].def.u.arb_d.value = handles::isLive(value) ? value : nullptr;
        if (err != PF_Err_NONE) return err;
    }
    return sequenceResetup(project.sequence);
}

}  // namespace standin
