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

// Places a 4-byte-a-pixel picture in the middle of a transparent width x height image; only pixels
// whose alpha is above 128 are copied. flip turns the picture upside down (a top-down PNG into the
// bottom-up order of the tiles). Nothing is written outside the destination.
void AddBorders(const unsigned char* source, unsigned char* destination, int sourceWidth, int sourceHeight,
                int width, int height, bool flip);

// Size of the scaled frame for a frame of width x height: 512 pixels wide (511 for widths where the
// single-precision factor rounds down), the height in proportion.
struct ThumbSize {
    int width = 0;
    int height = 0;
};
ThumbSize thumbSizeFor(int width, int height);

// The folder icon: kFolderIconSize x kFolderIconSize RGBA pixels, bottom row first, every pixel
// fully opaque or fully transparent.
constexpr int kFolderIconSize = 100;
const std::vector<unsigned char>& folderIcon();
