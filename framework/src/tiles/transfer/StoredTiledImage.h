#pragma once
// The stored form of a tiled image in a persist stream: version word 0x3000001, bytes per sample
// (uint8: 1 or 2), samples per pixel (uint8: 2 or 4), width and height (uint32), block coding
// (uint8: 0 plain, else planar with running differences), block width and height (uint16: 64),
// then the raw blocks: the image cut into blocks from the top-left, edge blocks cut at the
// image's edge, row of blocks by row of blocks, each block its rows of pixels, 16-bit samples
// little-endian. A non-zero coding stores each block planar (all values of sample 0, then of
// sample 1, ...), each value as its difference from the one before, modulo 256 or 65536.

#include "tiles/image/SwappedTiledImage.h"

#include "runtime/persist/PersistStream.h"

#include <memory>

namespace TiledImageUtils {

constexpr PersistObjectVersion kStoredTiledImageVersion = 0x3000001;

// Writes the stored form (coding 0, blocks of 64 x 64). "Unsupported format" (failed check) for
// an image outside the four formats, after which no blocks are written.
void WriteTiledImage(const std::shared_ptr<ITiledImage>& image, PersistOStream& stream);

// Reads a stored form into an image made by `factory`. Errors, all before the image is returned:
// another version word: the unexpected-version error; the factory makes nothing, a format
// outside the four, a block width or height of 0 for a non-empty image, or a block of more than
// 64 MiB: Formatting::Exception "The image's attributes are not supported"; a stream that
// cannot hold the pixels it promises, or ends early: the stream's own read-past-end error
// (checked before the image is made, where the stream knows its length).
std::shared_ptr<ITiledImage> ReadTiledImage(TiledImageFactory factory, PersistIStream& stream);

}  // namespace TiledImageUtils
