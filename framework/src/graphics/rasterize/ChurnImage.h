#pragma once
// The stored form of the optional image of a churn entry: a rendered layer's tiled image with its
// reduced levels. Only the full-resolution level is stored; the reduced levels are rebuilt from
// it when the image is read.
//
// Layout: version 0x3000000, a bool (an image follows); with an image, level 0 in the stored form
// of mip-mapped images (version 0x3000001, then the stored tiled image).

#include "tiles/mipmap/TiledMipMappedImage.h"

#include "runtime/persist/PersistStream.h"

#include <memory>

constexpr PersistObjectVersion kChurnImageVersion = 0x3000000;

// Writes the layout above; an empty pointer writes the version and false.
void WriteMipMappedImage(PersistOStream& stream, const std::shared_ptr<ITiledMipMappedImage>& image);

// Reads what WriteMipMappedImage wrote into a new image over a new temporary backing file and
// rebuilds its reduced levels. Another version word raises the unexpected-version error; errors
// of the stored image ("The image's attributes are not supported", read past end) pass through;
// a cancelled thread stops the rebuild with cancel_exception.
std::shared_ptr<ITiledMipMappedImage> ReadMipMappedImage(PersistIStream& stream);
