#pragma once
// What recognition and the information text of attached databases read of a raster database,
// and the one call that reads it. This is all they need of the raster database reader, whose
// opening rules it follows: a general reprojection database (through the probe the layers above
// install), a TIFF, JPEG or Photoshop image (a plate carrée image of the whole
// globe, which must be exactly twice as wide as high), else a raw image (one without a header
// only under the extension "raw" or no extension), with grey or RGB samples of 8 or 16 bits.

#include "runtime/encoding/UTFString.h"

#include "LumRasterFormat/ColorSpace.h"

#include <cstdint>

struct RasterDatabaseInfo {
    bool readable = false;             // opened and accepted as a raster database
    bool plateCarreeImage = false;     // a TIFF, JPEG or Photoshop image taken as plate carrée
    bool wrongProportions = false;     // such an image, refused for not being twice as wide as high
    bool generalReprojection = false;  // a general reprojection database (its extent is no box)
    std::uint32_t width = 0;           // pixels
    std::uint32_t height = 0;
    LumRasterFormat::ColorSpace colorSpace = LumRasterFormat::kRGBSpace;
    std::uint32_t bitsPerSample = 0;   // 8 or 16 once readable
    // The extent in degrees: the whole globe unless the file gives its own.
    double west = -180, north = 90, east = 180, south = -90;
    UTF8String format;                 // "General Reprojection Database" or the image reader's name
};

// Opens the file as a raster database, reads what it tells of itself and closes it again. A file
// of no raster kind, or an image it cannot use, gives `readable` false (with `wrongProportions`
// for an image of the wrong shape); a file that cannot be opened throws File::Exception, a
// damaged general reprojection database its own error, and an image whose header claims more
// pixels than the file holds or an image may have ImageClaims' refusal naming the file.
RasterDatabaseInfo ProbeRasterDatabase(const UTF8String& path);

// General reprojection databases are read by the layers above, which install the probe that
// tells one: false for a file that is no such database, else true with `info` filled; it throws
// for a damaged one. Without a probe (null) no file is taken for one.
using GeneralReprojectionProbe = bool (*)(const UTF8String& path, RasterDatabaseInfo& info);
void SetGeneralReprojectionProbe(GeneralReprojectionProbe probe) noexcept;
