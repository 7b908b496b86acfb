#include "gallery/images.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// opaque: the value a fourth channel is set to; without one, every channel is copied.
template <typename T>
void resizeNearest(const T* source, T* destination, int sourceWidth, int sourceHeight, int width, int height,
                   int channels, const T* opaque) {
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>(static_cast<long long>(y) * (sourceHeight - 1) / height);
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>(static_cast<long long>(x) * (sourceWidth - 1) / width);
            const T* from = source + static_cast<size_t>(channels) * (sx + static_cast<size_t>(sourceWidth) * sy);
            T* to = destination + static_cast<size_t>(channels) * (x + static_cast<size_t>(width) * y);
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            if (channels == 4) to[3] = opaque ? *opaque : from[3];
        }
    }
}

// The icon drawn top row first from a few rectangles: the darker back with its tab, the lighter
// front, a black outline and a black line under the tab.
std::vector<unsigned char> drawFolderIcon() {
    const int n = kFolderIconSize;
    std::vector<unsigned char> topDown(static_cast<size_t>(n) * n * 4, 0);
    auto fill = [&](int x0, int y0, int x1, int y1, unsigned char grey) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                unsigned char* p = &topDown[(static_cast<size_t>(y) * n + x) * 4];
                p[0] = p[1] = p[2] = grey;
                p[3] = 255;
            }
    };
    const unsigned char black = 0, dark = 134, light = 157;
    fill(8, 14, 44, 26, black);   // tab outline
    fill(10, 16, 42, 26, dark);   // tab
    fill(6, 24, 93, 86, black);   // back outline
    fill(8, 26, 91, 84, dark);    // back
    fill(6, 34, 93, 86, black);   // front outline
    fill(8, 36, 91, 84, light);   // front
    fill(14, 40, 85, 41, dark);   // a fold line across the front
    std::vector<unsigned char> bottomUp(topDown.size());
    const size_t row = static_cast<size_t>(n) * 4;
    for (int y = 0; y < n; ++y) std::memcpy(&bottomUp[(n - 1 - y) * row], &topDown[y * row], row);
    return bottomUp;
}

}  // namespace

void resizeImage(const float* source, float* destination, int sourceWidth, int sourceHeight, int width,
                 int height, int channels) {
    const float opaque = 1.0f;
    resizeNearest(source, destination, sourceWidth, sourceHeight, width, height, channels, &opaque);
}

void resizeImage(const unsigned char* source, unsigned char* destination, int sourceWidth, int sourceHeight,
                 int width, int height, int channels) {
    const unsigned char opaque = 255;
    resizeNearest(source, destination, sourceWidth, sourceHeight, width, height, channels, &opaque);
}

void resizePicture(const unsigned char* source, unsigned char* destination, int sourceWidth, int sourceHeight,
                   int width, int height) {
    resizeNearest<unsigned char>(source, destination, sourceWidth, sourceHeight, width, height, 4, nullptr);
}

void AddBorders(const unsigned char* source, unsigned char* destination, int sourceWidth, int sourceHeight,
                int width, int height, bool flip) {
    const long long total = static_cast<long long>(width) * height;
    std::memset(destination, 0, static_cast<size_t>(total) * 4);
    int offX = (width - sourceWidth) / 2, offY = (height - sourceHeight) / 2;
    int columns = sourceWidth, rows = sourceHeight;
    if (offX < 0) offX = 0, columns = width;
    if (offY < 0) offY = 0, rows = height;
    for (int j = 0; j < rows; ++j) {
        const int r = flip ? offY + rows - 1 - j : offY + j;
        for (int i = 0; i < columns; ++i) {
            const unsigned char* from = source + (static_cast<size_t>(i) + static_cast<size_t>(sourceWidth) * j) * 4;
            if (from[3] <= 128) continue;
            const long long to = static_cast<long long>(offX + i) + static_cast<long long>(width) * r;
            if (to < 0 || to >= total) continue;
            std::memcpy(destination + to * 4, from, 4);
        }
    }
}

ThumbSize thumbSizeFor(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const float g = static_cast<float>(kThumbBox) / static_cast<float>(std::max(width, height));
    return {std::max(1, static_cast<int>(static_cast<float>(width) * g)),
            std::max(1, static_cast<int>(static_cast<float>(height) * g))};
}

const std::vector<unsigned char>& folderIcon() {
    static const std::vector<unsigned char> icon = drawFolderIcon();
    return icon;
}
