#include "host/standin/world.h"

#include <cstring>
#include <stdexcept>

namespace standin {

int World::bytesPerPixel(Depth depth) {
    switch (depth) {
    case Depth::Eight: return 4;
    case Depth::Sixteen: return 8;
    case Depth::Float: return 16;
    }
    return 4;
}

Depth World::depthOf(const PF_LayerDef& def) {
    if (def.world_flags & PF_WorldFlag_FLOAT) return Depth::Float;
    if (def.world_flags & PF_WorldFlag_DEEP) return Depth::Sixteen;
    return Depth::Eight;
}

World::World(int width, int height, Depth depth, RowOrder order, int extraRowBytes)
    : World(width, height, depth, order, extraRowBytes, true) {}

World World::unfilled(int width, int height, Depth depth) {
    return World(width, height, depth, RowOrder::TopDown, 0, false);
}

World::World(int width, int height, Depth depth, RowOrder order, int extraRowBytes, bool fill)
    : depth_(depth), order_(order) {
    if (width < 0 || height < 0 || extraRowBytes < 0) throw std::invalid_argument("negative world size");
    const int stride = width * bytesPerPixel(depth) + extraRowBytes;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    if (fill)
        storage_.assign(bytes, 0);
    else
        storage_.resize(bytes);
    def_.world_flags = depth == Depth::Sixteen ? PF_WorldFlag_DEEP : depth == Depth::Float ? PF_WorldFlag_FLOAT : 0;
    def_.width = width;
    def_.height = height;
    def_.rowbytes = order == RowOrder::TopDown ? stride : -stride;
    def_.extent_hint = PF_Rect{0, 0, width, height};
    point();
    if (extraRowBytes > 0)
        for (int y = 0; y < height; ++y) std::memset(row(y) + width * bytesPerPixel(depth), 0xEE, extraRowBytes);
}

World::World(World&& other) noexcept
    : storage_(std::move(other.storage_)), def_(other.def_), depth_(other.depth_), order_(other.order_) {
    point();
    other.def_.data = nullptr;
}

World& World::operator=(World&& other) noexcept {
    storage_ = std::move(other.storage_);
    def_ = other.def_;
    depth_ = other.depth_;
    order_ = other.order_;
    point();
    other.def_.data = nullptr;
    return *this;
}

void World::point() {
    if (storage_.empty()) {
        def_.data = nullptr;
        return;
    }
    const size_t stride = static_cast<size_t>(def_.rowbytes < 0 ? -def_.rowbytes : def_.rowbytes);
    // A bottom-up world's first row is the last one in memory.
    def_.data = order_ == RowOrder::TopDown ? storage_.data() : storage_.data() + stride * (def_.height - 1);
}

World World::clone() const {
    const int pixelBytes = width() * bytesPerPixel(depth_);
    const int stride = def_.rowbytes < 0 ? -def_.rowbytes : def_.rowbytes;
    World copy(width(), height(), depth_, order_, stride - pixelBytes);
    copy.storage_ = storage_;
    copy.def_.extent_hint = def_.extent_hint;
    return copy;
}

unsigned char* World::row(int y) {
    return static_cast<unsigned char*>(def_.data) + static_cast<ptrdiff_t>(y) * def_.rowbytes;
}

const unsigned char* World::row(int y) const {
    return static_cast<const unsigned char*>(def_.data) + static_cast<ptrdiff_t>(y) * def_.rowbytes;
}

namespace {
void checkAccess(const World& w, int x, int y, Depth want) {
    if (w.depth() != want) throw std::logic_error("pixel access with the wrong depth");
    if (x < 0 || y < 0 || x >= w.width() || y >= w.height()) throw std::out_of_range("pixel outside the world");
}
}  // namespace

template <typename P>
P World::get(int x, int y, Depth want) const {
    checkAccess(*this, x, y, want);
    P p;
    std::memcpy(&p, row(y) + x * sizeof(P), sizeof p);
    return p;
}

template <typename P>
void World::put(int x, int y, Depth want, const P& p) {
    checkAccess(*this, x, y, want);
    std::memcpy(row(y) + x * sizeof(P), &p, sizeof p);
}

PF_Pixel World::pixel8(int x, int y) const { return get<PF_Pixel>(x, y, Depth::Eight); }
void World::setPixel8(int x, int y, PF_Pixel p) { put(x, y, Depth::Eight, p); }
PF_Pixel16 World::pixel16(int x, int y) const { return get<PF_Pixel16>(x, y, Depth::Sixteen); }
void World::setPixel16(int x, int y, PF_Pixel16 p) { put(x, y, Depth::Sixteen, p); }
PF_PixelFloat World::pixelFloat(int x, int y) const { return get<PF_PixelFloat>(x, y, Depth::Float); }
void World::setPixelFloat(int x, int y, PF_PixelFloat p) { put(x, y, Depth::Float, p); }

bool World::samePixels(const World& other) const {
    if (width() != other.width() || height() != other.height() || depth_ != other.depth_) return false;
    const size_t bytes = static_cast<size_t>(width()) * bytesPerPixel(depth_);
    for (int y = 0; y < height(); ++y)
        if (std::memcmp(row(y), other.row(y), bytes) != 0) return false;
    return true;
}

}  // namespace standin
