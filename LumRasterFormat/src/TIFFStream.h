#pragma once

#include <tiffio.h>

#include "LumRasterFormat/IVirtualIO.h"

namespace LumRasterFormat {

// Opens a libtiff handle over an IVirtualIO with client procedures that forward to it. mode is
// "rm" to read or "wm" to write; the handle's close leaves the stream with its owner. Null when
// libtiff refuses the stream.
TIFF* OpenTIFFStream(IVirtualIO& stream, const char* mode);

}  // namespace LumRasterFormat
