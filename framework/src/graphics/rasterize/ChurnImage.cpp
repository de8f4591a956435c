/*
 * Stores and loads an optional tiled image as a version word, a presence flag and, only when the
 * flag is true, the image itself; reading must follow the same order as writing.
 */
#include "graphics/rasterize/ChurnImage.h"

void WriteMipMappedImage(PersistOStream& stream, const std::shared_ptr<ITiledMipMappedImage>& image) {
    stream.WriteVersion(kChurnImageVersion);
    stream.WriteBool(image != nullptr);
    if (image) TiledMipMappedImageUtils::WriteImage(image, stream);
}

std::shared_ptr<ITiledMipMappedImage> ReadMipMappedImage(PersistIStream& stream) {
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kChurnImageVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    bool present = false;
    stream.ReadBool(present);
    if (!present) return nullptr;
    return TiledMipMappedImageUtils::ReadImage(stream);
}
