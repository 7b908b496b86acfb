// A frame in host memory: the pixels and the world record the effect receives.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "host/api/ae_effect.h"

namespace standin {

// Channel depth of a world. Every depth stores its pixels in the channel order of the host's
// pixel records (alpha, red, green, blue), whatever the pixel-format code of the host says.
enum class Depth { Eight, Sixteen, Float };

enum class RowOrder {
    TopDown,   // positive rowbytes: row 0 at the lowest address
    BottomUp,  // negative rowbytes: row 0 at the highest address, data points at it
};

class World {
public:
    // extraRowBytes pads every row beyond its pixels (the pad bytes are filled with 0xEE so a
    // stray write shows up in comparisons of whole rows).
    World(int width, int height, Depth depth, RowOrder order = RowOrder::TopDown, int extraRowBytes = 0);
    // A top-down world whose pixels are left as the allocator gives them, for a frame that is
    // about to be written whole (so every byte is written once).
    static World unfilled(int width, int height, Depth depth);
    World(World&& other) noexcept;
    World& operator=(World&& other) noexcept;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    World clone() const;  // same size, depth, row order and pixels

    PF_EffectWorld* def() { return &def_; }
    const PF_EffectWorld* def() const { return &def_; }
    int width() const { return def_.width; }
    int height() const { return def_.height; }
    Depth depth() const { return depth_; }
    RowOrder rowOrder() const { return order_; }
    int rowBytes() const { return def_.rowbytes; }

    PF_Pixel pixel8(int x, int y) const;
    void setPixel8(int x, int y, PF_Pixel p);
    PF_Pixel16 pixel16(int x, int y) const;
    void setPixel16(int x, int y, PF_Pixel16 p);
    PF_PixelFloat pixelFloat(int x, int y) const;
    void setPixelFloat(int x, int y, PF_PixelFloat p);

    // Fills every pixel of an 8-bit world from f(x, y).
    template <typename F>
    void fill8(F f) {
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) setPixel8(x, y, f(x, y));
    }

    // True when both worlds have the same size and depth and every pixel (not the padding) is equal.
    bool samePixels(const World& other) const;
    // Address of row y (row 0 is the top row, whatever the row order).
    unsigned char* row(int y);
    const unsigned char* row(int y) const;
    static int bytesPerPixel(Depth depth);
    // The depth a world record announces through its world_flags.
    static Depth depthOf(const PF_LayerDef& def);

private:
    // Leaves the bytes a resize adds uninitialised; assign still writes what it is given.
    template <typename T>
    struct NoFillAllocator : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = NoFillAllocator<U>;
        };
        NoFillAllocator() = default;
        template <typename U>
        NoFillAllocator(const NoFillAllocator<U>&) noexcept {}
        template <typename U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <typename U, typename... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

    World(int width, int height, Depth depth, RowOrder order, int extraRowBytes, bool fill);
    void point();  // sets def_.data from the storage
    // One pixel of type P at (x, y), checked against the world's depth and size.
    template <typename P>
    P get(int x, int y, Depth want) const;
    template <typename P>
    void put(int x, int y, Depth want, const P& p);

    std::vector<unsigned char, NoFillAllocator<unsigned char>> storage_;
    PF_EffectWorld def_{};
    Depth depth_;
    RowOrder order_;
};

}  // namespace standin
