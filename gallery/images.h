// The LUT Manager's pixel pictures: the scaled copy of the frame, a small picture centred in a
// transparent tile, and the folder icon. Every picture is stored bottom row first, rows packed.
#pragma once

#include <vector>

// Nearest-neighbour scaling of `channels` values a pixel. The first three channels are copied; a
// fourth is set opaque (1.0 / 255) instead. Source column x * (sourceWidth - 1) / width, so the
// last column and row of the source never appear.
void resizeImage(const float* source, float* destination, int sourceWidth, int sourceHeight, int width,
                 int height, int channels);
void resizeImage(const unsigned char* source, unsigned char* destination, int sourceWidth, int sourceHeight,
                 int width, int height, int channels);

// The same scaling for RGBA pictures whose alpha matters (folder and icon pictures): all four
// bytes of a pixel are copied.
void resizePicture(const unsigned char* source, unsigned char* destination, int sourceWidth, int sourceHeight,
                   int width, int height);

// Places a 4-byte-a-pixel picture in the middle of a transparent width x height image; only pixels
// whose alpha is above 128 are copied. flip turns the picture upside down (a top-down PNG into the
// bottom-up order of the tiles). Nothing is written outside the destination.
void AddBorders(const unsigned char* source, unsigned char* destination, int sourceWidth, int sourceHeight,
                int width, int height, bool flip);

// Size of the scaled frame for a frame of width x height: the frame fitted in a 512 x 512 box, so
// 512 pixels along its longer side (511 where the single-precision factor rounds down) and the
// other side in proportion, at least one pixel. A frame taller than wide gets a narrow picture,
// never a tall one. Zero for a frame without pixels.
constexpr int kThumbBox = 512;
struct ThumbSize {
    int width = 0;
    int height = 0;
    bool operator==(const ThumbSize& other) const { return width == other.width && height == other.height; }
};
ThumbSize thumbSizeFor(int width, int height);

// The folder icon: kFolderIconSize x kFolderIconSize RGBA pixels, bottom row first, every pixel
// fully opaque or fully transparent.
constexpr int kFolderIconSize = 100;
const std::vector<unsigned char>& folderIcon();
