// UNFLATTEN of the "SaveParam" value from bytes a project file could hold, then what a host does
// with the value: its flat size and record, a copy, a comparison, and disposal.
#include <cstdint>
#include <vector>

#include "fuzz/effect_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<standin::Host> host = fuzzhost::hostWithoutRecord();
    const A_long id = standin::kSaveParam;
    PF_ArbitraryH value = nullptr;
    host->arbUnflatten(id, std::vector<unsigned char>(data, data + size), &value);
    if (!value) return 0;

    A_u_long flatSize = 0;
    if (host->arbFlatSize(id, value, &flatSize) == PF_Err_NONE && flatSize <= (1u << 20)) {
        std::vector<unsigned char> flat(flatSize);
        host->arbFlatten(id, value, &flat);
    }
    PF_ArbitraryH copy = nullptr;
    host->arbCopy(id, value, &copy);
    PF_ArbCompareResult result = PF_ArbCompare_EQUAL;
    if (copy) {
        host->arbCompare(id, value, copy, &result);
        host->arbDispose(id, copy);
    }
    host->arbDispose(id, value);
    return 0;
}
