// The instance's sequence data: made at setup, flattened into the project, rebuilt when the
// project opens, released at setdown.
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <utility>

#include "host/api/ae_suites.h"
#include "plugin/flat_records.h"
#include "plugin/handlers.h"
#include "plugin/host_handle.h"
#include "plugin/instance_record.h"
#include "plugin/messages.h"
#include "plugin/render_snapshot.h"

namespace {

HandleLock lockWith(const PF_HandleSuite1* hs, PF_Handle h) {
    return HandleLock(hs->host_lock_handle, hs->host_unlock_handle, h);
}

// Moves what a flat record restored into a fresh record.
void install(PluginData* data, RestoredSequence&& restored) {
    const bool hasTable = restored.lut.getDimSize() > 0;
    data->presetSize = restored.presetSize;
    data->preset = std::move(restored.preset);
    data->lutNameLength = restored.lutNameLength;
    if (restored.hasName) data->lutName = duplicateText(restored.lutName);
    replaceInstanceLut(*data, std::move(restored.lut));
    data->applyEnabled = hasTable;
}

// A fallback of resetup: an empty record as setup makes it. The handle resetup was given is the
// host's (or already the instance's) and is never disposed on this path.
PF_Err setupInstead(PF_InData* in_data, PF_OutData* out_data) {
    if (out_data->sequence_data == in_data->sequence_data) out_data->sequence_data = nullptr;
    return SequenceSetup(in_data, out_data);
}

// A record resetup cannot take: the instance goes on with an empty record and the host learns
// that the project's data was damaged.
PF_Err damagedRecord(PF_InData* in_data, PF_OutData* out_data) {
    const PF_Err err = setupInstead(in_data, out_data);
    return err ? err : PF_Err_INTERNAL_STRUCT_DAMAGED;
}

// Makes the instance's new record in a new handle, lets `fill` give it its contents, installs it
// and disposes of the handle resetup was given (a flat record or a byte copy; neither owns
// anything).
template <typename Fill>
PF_Err installNewRecord(PF_InData* in_data, PF_OutData* out_data, const PF_HandleSuite1* hs, Fill fill) {
    PF_Handle h = hs->host_new_handle(sizeof(PluginData));
    if (!h) return setupInstead(in_data, out_data);
    {
        HandleLock lock = lockWith(hs, h);
        if (!lock.get()) {
            hs->host_dispose_handle(h);
            return setupInstead(in_data, out_data);
        }
        try {
            fill(*constructRecord(lock.get(), h));
        } catch (...) {
            releaseRecord(lock.as<PluginData>());
            lock.release();
            hs->host_dispose_handle(h);
            setupInstead(in_data, out_data);
            throw;
        }
        out_data->sequence_data = h;
        hs->host_dispose_handle(in_data->sequence_data);
        in_data->sequence_data = nullptr;
    }
    out_data->out_flags |= PF_OutFlag_FORCE_RERENDER;
    return PF_Err_NONE;
}

}  // namespace

PF_Err SequenceSetup(PF_InData* in_data, PF_OutData* out_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    const PF_HandleSuite1* hs = suites.HandleSuite1();

    if (out_data->sequence_data) {
        // A record still living there gives back what it owns before its handle goes.
        if (PluginData* old = liveRecord(in_data, out_data->sequence_data)) releaseRecord(old);
        hs->host_dispose_handle(out_data->sequence_data);
        out_data->sequence_data = nullptr;  // never left naming a disposed handle
    }
    PF_Handle h = hs->host_new_handle(sizeof(PluginData));
    if (!h) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    {
        HandleLock lock = lockWith(hs, h);
        if (!lock.get()) {
            hs->host_dispose_handle(h);
            return PF_Err_NONE;
        }
        try {
            constructRecord(lock.get(), h);
        } catch (...) {
            lock.release();
            hs->host_dispose_handle(h);
            throw;
        }
        out_data->sequence_data = h;
    }
    out_data->out_flags |= PF_OutFlag_FORCE_RERENDER;
    return PF_Err_NONE;
}

PF_Err SequenceFlatten(PF_InData* in_data, PF_OutData* out_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    const PF_HandleSuite1* hs = suites.HandleSuite1();

    if (!in_data->sequence_data) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    const PluginData* data = liveRecord(in_data, in_data->sequence_data);
    if (!data) return PF_Err_NONE;

    // A record a host handle cannot hold is refused whole, before anything is made.
    const std::optional<std::vector<char>> built = flattenSequenceRecord(*data);
    if (!built) return PF_Err_OUT_OF_MEMORY;
    const std::vector<char>& record = *built;
    PF_Handle flat = hs->host_new_handle(static_cast<A_u_long>(record.size()));
    if (!flat) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    HandleLock lock = lockWith(hs, flat);
    if (!lock.get()) {
        hs->host_dispose_handle(flat);
        return PF_Err_NONE;
    }
    std::memcpy(lock.get(), record.data(), record.size());
    out_data->sequence_data = flat;
    return PF_Err_NONE;
}

PF_Err SequenceResetup(PF_InData* in_data, PF_OutData* out_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    const PF_HandleSuite1* hs = suites.HandleSuite1();

    PF_Handle given = in_data->sequence_data;
    if (!given) return setupInstead(in_data, out_data);
    const A_u_long size = hs->host_get_handle_size(given);
    std::vector<char> bytes;
    {
        HandleLock lock = lockWith(hs, given);
        if (!lock.get() || size == 0) return setupInstead(in_data, out_data);
        // A live record in its own handle stays as it is.
        if (liveRecord(in_data, given)) {
            out_data->sequence_data = given;
            return PF_Err_NONE;
        }
        // A byte copy of a record that still lives elsewhere (a duplicated instance): its pointers
        // are the original's, so the new instance copies what the original holds.
        if (PF_Handle original = originalOfCopy(lock.get(), size)) {
            const PluginData* from = liveRecord(in_data, original);
            if (!from) return damagedRecord(in_data, out_data);
            lock.release();
            return installNewRecord(in_data, out_data, hs,
                                    [from](PluginData& to) { copyRecordContents(to, *from); });
        }
        bytes.assign(lock.as<char>(), lock.as<char>() + size);
    }

    simple::mem_istream in(bytes.data(), bytes.size());
    FlatHeader header;
    try {
        header = readFlatHeader(in);
    } catch (const std::exception&) {
        return damagedRecord(in_data, out_data);
    }
    // Neither a record of this process nor a flat record: bytes from elsewhere or damaged.
    if (header.marker != kFlatMarker) return damagedRecord(in_data, out_data);
    if (header.version != kFlatVersion) {
        in_data->utils->ansi.sprintf(out_data->return_msg, "%s", kNewerVersionMessage);
        // The instance goes on with an empty record; the message stays.
        return setupInstead(in_data, out_data);
    }

    RestoredSequence restored;
    try {
        restored = readSequenceBody(in, bytes.size());
    } catch (const std::bad_alloc&) {
        setupInstead(in_data, out_data);
        throw;
    } catch (const std::exception&) {
        return damagedRecord(in_data, out_data);  // counts the record cannot hold
    }
    return installNewRecord(in_data, out_data, hs,
                            [&restored](PluginData& to) { install(&to, std::move(restored)); });
}

PF_Err SequenceSetdown(PF_InData* in_data, PF_OutData* out_data) {
    if (!out_data->sequence_data) return PF_Err_NONE;
    PF_Handle h = in_data->sequence_data ? in_data->sequence_data : out_data->sequence_data;
    if (PluginData* data = liveRecord(in_data, h)) releaseRecord(data);
    return PF_Err_NONE;
}
