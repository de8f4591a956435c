#pragma once

// The ten functions that libLumRasterFormat exports. Everything else crosses the boundary only
// as virtual calls on the interfaces below.

#include <cstdint>

#include "LumRasterFormat/ColorSpace.h"
#include "LumRasterFormat/FormatInterfaces.h"
#include "LumRasterFormat/IImageReader.h"
#include "LumRasterFormat/IImageReaderWriterBase.h"
#include "LumRasterFormat/IImageWriter.h"
#include "LumRasterFormat/IVirtualIO.h"

namespace LumRasterFormat {

// Channels of a colour space: 1 grey, 4 CMYK and YCCK, 3 for the other five, 0 outside 0..7.
[[gnu::visibility("default")]] std::uint32_t ColorSpaceChannels(ColorSpace space);
// "Grayscale", "RGB", "CMYK", "YCrCb", "YCCK", "CIELAB", "ICCLAB", "ITULAB" or "Unknown"; the
// text lives as long as the library is loaded.
[[gnu::visibility("default")]] const char* ColorSpaceName(ColorSpace space);
// Destroys a reader or writer through its virtual destructor; null does nothing.
[[gnu::visibility("default")]] void DisposeReaderWriter(IImageReaderWriterBase* object);

// Reader factories: each moves the stream to offset 0 itself, and answers null (the stream
// position moved, nothing else) for a stream it does not read. The stream must not be null and
// must outlive the reader.
[[gnu::visibility("default")]] ILumRawReader* LumRawReaderFactory(IVirtualIO* stream);
[[gnu::visibility("default")]] IJPEGReader* JPEGReaderFactory(IVirtualIO* stream);
[[gnu::visibility("default")]] IPhotoshopReader* PhotoshopReaderFactory(IVirtualIO* stream);
[[gnu::visibility("default")]] ITIFFReader* TIFFReaderFactory(IVirtualIO* stream);

// Writer factories: null only when the object cannot be made. The TIFF writer writes its file
// header at once; when the stream refuses it the writer refuses every operation.
[[gnu::visibility("default")]] IJPEGWriter* JPEGWriterFactory(IVirtualIO* stream);
[[gnu::visibility("default")]] IPhotoshopWriter* PhotoshopWriterFactory(IVirtualIO* stream);
[[gnu::visibility("default")]] ITIFFWriter* TIFFWriterFactory(IVirtualIO* stream);

}  // namespace LumRasterFormat
