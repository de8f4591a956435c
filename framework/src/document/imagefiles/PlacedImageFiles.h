#pragma once
// Opening the files a placed image shows: raster files through the raster format library (TIFF,
// JPEG, then Photoshop; the raw format is not tried) and the image of a PDF file's first page
// through a source that the PDF importer installs (it stands above the document). Until one is
// installed a PDF file is probed and loaded as a raster file, which it is not.

#include "runtime/encoding/UTFString.h"

#include "LumRasterFormat/IImageReader.h"
#include "LumRasterFormat/IVirtualIO.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace PlacedImageFiles {

// An open image: the reader and the stream under it, given back together (reader first).
struct OpenImage {
    std::shared_ptr<LumRasterFormat::IVirtualIO> stream;
    std::shared_ptr<LumRasterFormat::IImageReader> reader;
};

// The first-page image of a PDF file as the importer describes it, without its pixels.
struct PdfImage {
    bool hasImage = false;  // false: the page holds no image
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    UTF8String colorSpace;  // "DeviceRGB", "DeviceGray", ...
    std::int32_t bitsPerComponent = 0;
    double widthOnPage = 0;   // points
    double heightOnPage = 0;  // points
};

struct PdfSource {
    // The description of the file's first-page image; the importer's errors pass through, and
    // its refusal of a picture claiming more pixels than the file holds or an image may have.
    std::function<PdfImage(const UTF8String& path)> describe;
    // A reader over the first-page image's decoded pixels (grey or RGB, bits per component
    // rounded down to a multiple of 8).
    std::function<OpenImage(const UTF8String& path)> open;
};

// Makes `source` the one used from now on; an empty source removes it. Thread-safe.
void InstallPdfSource(PdfSource source);
// The installed source; both functions empty when none is.
PdfSource CurrentPdfSource();

// True when the name ends with ".pdf" or ".PDF".
bool IsPdfPath(const UTF8String& path);
// Whether a PDF colour space counts as colour: every name but "DeviceGray" and "CalGray".
bool IsPdfColor(const UTF8String& colorSpace);

// Opens a raster file. Errors: the file layer's (a missing file); when no reader accepts it,
// ImageClaims' refusal naming the file for a header that claims more pixels than the file holds
// or than an image may have, else Formatting::Exception "The file is not a recognized image
// format".
OpenImage OpenRaster(const UTF8String& path);

}  // namespace PlacedImageFiles
