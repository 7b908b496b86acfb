// The Lut record: construction, copying and the table allocator shared by every producer.
#include "core/lut.h"

#include <cstdlib>
#include <cstring>

namespace {

std::unique_ptr<char[]> copyName(const char* text)
{
    if (text == nullptr || *text == '\0') return nullptr;
    const std::size_t length = std::strlen(text);
    std::unique_ptr<char[]> copy(new char[length + 1]);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

}  // namespace

std::shared_ptr<float[]> Lut::allocateTable(int dimSize)
{
    return allocateTable(dimSize, kMaxDimSize);
}

std::shared_ptr<float[]> Lut::allocateTable(int dimSize, int maxDimSize)
{
    if (dimSize <= 0 || dimSize > maxDimSize) return nullptr;
    const std::size_t n = static_cast<std::size_t>(dimSize);
    // calloc rather than new[]: large tables come zeroed straight from the system, untouched, so a
    // file that declares a huge size but carries few entries costs no resident memory. From N = 2^20
    // on, 16 * N^3 bytes no longer fit 64 bits, whatever the caller allows.
    if (dimSize >= (1 << 20)) return nullptr;
    float* table = static_cast<float*>(std::calloc(n * n * n * 4, sizeof(float)));
    if (table == nullptr) return nullptr;
    try {
        return std::shared_ptr<float[]>(table, [](float* p) { std::free(p); });
    } catch (...) {  // the control block could not be allocated; the deleter has run
        return nullptr;
    }
}

Lut::Lut() = default;

Lut::Lut(std::shared_ptr<float[]> table, int size, float range0, float range1)
    : loaded(size > 0), data(std::move(table)), inputRange0(range0), inputRange1(range1), dimSize(size)
{
}

Lut::Lut(std::shared_ptr<float[]> table, int size, float range0, float range1, const std::string& lutName)
    : Lut(std::move(table), size, range0, range1)
{
    name = copyName(lutName.c_str());
}

Lut::Lut(const Lut& other)
    : loaded(other.loaded), data(other.data), inputRange0(other.inputRange0), inputRange1(other.inputRange1),
      dimSize(other.dimSize), name(copyName(other.name.get()))
{
}

// The source keeps its table, size and ranges: both records then share the table.
Lut::Lut(Lut&& other) noexcept
    : loaded(other.loaded), data(other.data), inputRange0(other.inputRange0), inputRange1(other.inputRange1),
      dimSize(other.dimSize), name(std::move(other.name))
{
}

Lut& Lut::operator=(Lut&& other) noexcept
{
    if (this == &other) return *this;
    loaded = other.loaded;
    data = other.data;
    inputRange0 = other.inputRange0;
    inputRange1 = other.inputRange1;
    dimSize = other.dimSize;
    name = std::move(other.name);
    return *this;
}

Lut& Lut::operator=(const Lut& other)
{
    if (this == &other) return *this;
    std::unique_ptr<char[]> newName = copyName(other.name.get());
    loaded = other.loaded;
    data = other.data;
    inputRange0 = other.inputRange0;
    inputRange1 = other.inputRange1;
    dimSize = other.dimSize;
    name = std::move(newName);
    return *this;
}

Lut::~Lut() = default;

std::string Lut::getName() const
{
    return name ? std::string(name.get()) : std::string();
}
