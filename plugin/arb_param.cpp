// The host's requests for the "SaveParam" value: make, copy, flatten, restore, compare, dispose.
#include "plugin/arb_param.h"

#include <cstring>
#include <new>
#include <optional>

#include "core/mem_stream.h"
#include "plugin/flat_records.h"
#include "plugin/handlers.h"
#include "plugin/host_handle.h"
#include "plugin/messages.h"
#include "plugin/params.h"

namespace {

PF_Handle newValueHandle(const PF_InData* in_data) { return in_data->utils->host_new_handle(sizeof(Lut)); }

// Builds `make()`'s Lut in a new handle stored through arbPH; false (and no handle) when the
// handle cannot be made or locked.
template <typename Make>
bool newValue(const PF_InData* in_data, PF_ArbitraryH* arbPH, Make make) {
    PF_Handle h = newValueHandle(in_data);
    *arbPH = h;
    if (!h) return false;
    HandleLock lock(in_data, h);
    if (!lock.get()) {
        // Memory that was never filled could not be released safely later.
        in_data->utils->host_dispose_handle(h);
        *arbPH = nullptr;
        return false;
    }
    std::memset(lock.get(), 0, sizeof(Lut));
    new (lock.get()) Lut(make());
    return true;
}

PF_Err ArbCopy(PF_InData* in_data, PF_OutData* out_data, PF_ArbitraryH src, PF_ArbitraryH* dstP) {
    if (!src || !dstP) return PF_Err_NONE;
    const PF_Err err = ArbNewDefault(in_data, out_data, nullptr, dstP);
    if (err) return err;
    HandleLock from(in_data, src);
    HandleLock to(in_data, *dstP);
    if (from.get() && to.get()) *to.as<Lut>() = *from.as<Lut>();
    return PF_Err_NONE;
}

// A value whose flat record a host handle cannot hold (its length passes 32 bits) is refused:
// an error, and neither a size nor a record is written.
PF_Err ArbFlatSize(PF_InData* in_data, PF_ArbitraryH arbH, A_u_long* sizeP) {
    if (!arbH) return PF_Err_NONE;
    HandleLock lock(in_data, arbH);
    if (!lock.get() || !sizeP) return PF_Err_NONE;
    const uint64_t size = arbRecordSize(*lock.as<Lut>());
    if (size > kMaxFlatRecordSize) return PF_Err_OUT_OF_MEMORY;
    *sizeP = static_cast<A_u_long>(size);
    return PF_Err_NONE;
}

PF_Err ArbFlatten(PF_InData* in_data, PF_ArbitraryH arbH, A_u_long bufSize, void* buffer) {
    if (!arbH || !buffer) return PF_Err_NONE;
    HandleLock lock(in_data, arbH);
    if (!lock.get()) return PF_Err_NONE;
    const std::optional<std::vector<char>> record = flattenArbRecord(*lock.as<Lut>());
    if (!record) return PF_Err_OUT_OF_MEMORY;
    if (bufSize == record->size()) std::memcpy(buffer, record->data(), record->size());
    return PF_Err_NONE;
}

PF_Err ArbUnFlatten(PF_InData* in_data, PF_OutData* out_data, A_u_long bufSize, const void* buffer,
                    PF_ArbitraryH* arbPH) {
    if (!arbPH) return PF_Err_NONE;
    if (!buffer || bufSize == 0) return ArbNewDefault(in_data, out_data, nullptr, arbPH);

    simple::mem_istream in(static_cast<const char*>(buffer), bufSize);
    const FlatHeader header = readFlatHeader(in);
    if (header.marker != kFlatMarker) return PF_Err_NONE;
    if (header.version != kFlatVersion) {
        in_data->utils->ansi.sprintf(out_data->return_msg, "%s", kNewerVersionMessage);
        return PF_Err_NONE;
    }
    // The table is not restored: the value comes back all zero; the instance's LUT returns
    // through its sequence data.
    if (!newValue(in_data, arbPH, [] { return Lut(nullptr, 0, 0.0f, 0.0f); }))
        return ArbNewDefault(in_data, out_data, nullptr, arbPH);
    return PF_Err_NONE;
}

PF_Err ArbCompare(PF_InData* in_data, PF_ArbitraryH a, PF_ArbitraryH b, PF_ArbCompareResult* resultP) {
    if (!a || !b) return PF_Err_NONE;
    HandleLock lockA(in_data, a);
    HandleLock lockB(in_data, b);
    if (lockA.get() && lockB.get() && resultP)
        *resultP = lockA.as<Lut>()->getDimSize() == lockB.as<Lut>()->getDimSize() ? PF_ArbCompare_EQUAL
                                                                                 : PF_ArbCompare_NOT_EQUAL;
    return PF_Err_NONE;
}

}  // namespace

PF_Err ArbNewDefault(PF_InData* in_data, PF_OutData*, void*, PF_ArbitraryH* arbPH) {
    if (!arbPH) return PF_Err_NONE;
    newValue(in_data, arbPH, [] { return Lut(); });
    return PF_Err_NONE;
}

PF_Err ArbDispose(PF_InData* in_data, PF_OutData*, void*, PF_ArbitraryH arbH) {
    if (!arbH) return PF_Err_NONE;
    {
        HandleLock lock(in_data, arbH);
        if (lock.get()) lock.as<Lut>()->~Lut();
    }
    in_data->utils->host_dispose_handle(arbH);
    return PF_Err_NONE;
}

bool storeArbRecord(PF_ArbitraryH value, const Lut& lut) {
    if (!value || !*value) return false;
    *static_cast<Lut*>(*value) = lut;
    return true;
}

PF_Err HandleArbitrary(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*,
                       PF_ArbParamsExtra* extra) {
    if (!extra || extra->id != kParamSave) return PF_Err_NONE;
    auto& u = extra->u;
    switch (extra->which_function) {
        case PF_Arbitrary_NEW_FUNC:
            return ArbNewDefault(in_data, out_data, u.new_func_params.refconPV, u.new_func_params.arbPH);
        case PF_Arbitrary_DISPOSE_FUNC:
            return ArbDispose(in_data, out_data, u.dispose_func_params.refconPV, u.dispose_func_params.arbH);
        case PF_Arbitrary_COPY_FUNC:
            return ArbCopy(in_data, out_data, u.copy_func_params.src_arbH, u.copy_func_params.dst_arbPH);
        case PF_Arbitrary_FLAT_SIZE_FUNC:
            return ArbFlatSize(in_data, u.flat_size_func_params.arbH, u.flat_size_func_params.flat_data_sizePLu);
        case PF_Arbitrary_FLATTEN_FUNC:
            return ArbFlatten(in_data, u.flatten_func_params.arbH, u.flatten_func_params.buf_sizeLu,
                              u.flatten_func_params.flat_dataPV);
        case PF_Arbitrary_UNFLATTEN_FUNC:
            return ArbUnFlatten(in_data, out_data, u.unflatten_func_params.buf_sizeLu,
                                u.unflatten_func_params.flat_dataPV, u.unflatten_func_params.arbPH);
        case PF_Arbitrary_COMPARE_FUNC:
            return ArbCompare(in_data, u.compare_func_params.a_arbH, u.compare_func_params.b_arbH,
                              u.compare_func_params.compareP);
        default:
            // Interpolation, printing and scanning are not offered: no value, no text, no error.
            return PF_Err_NONE;
    }
}
