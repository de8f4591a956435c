#pragma once
// The formats a document is exported in, with the file types the Save dialog lists for them. A
// format's number is its place in the dialog's type list (the filter index less one) and the
// raster export's format code.

#include "runtime/encoding/UTFString.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ExportDocument {

enum class ExportFormat : std::int32_t {
    // The page image of printing: no file format; held to the TIFF/JPEG side limit only.
    kPrinting = -1,
    kTIFF = 0,
    kJPEG = 1,
    kPSB = 2,  // Photoshop large document
    kPDF = 3,
};

// TIFF, JPEG and PSB: written row by row through a raster writer.
constexpr bool IsRasterFile(ExportFormat format) noexcept {
    return format == ExportFormat::kTIFF || format == ExportFormat::kJPEG || format == ExportFormat::kPSB;
}

struct ExportFileType {
    ExportFormat format;
    const char* label;                   // "TIFF File"
    const char* patterns;                // "*.tif;*.tiff"
    std::array<const char*, 2> endings;  // accepted endings; the first is appended (null: none)
};
// The four file types in the order of the Save dialog.
const std::array<ExportFileType, 4>& ExportFileTypes();
// The type of a file format; std::out_of_range for kPrinting.
const ExportFileType& FileTypeOf(ExportFormat format);

// `path` with the format's extension appended unless it already ends in one of the format's
// endings (letter case ignored). The format is a file format.
UTF8String CompleteExtension(const UTF8String& path, ExportFormat format);

// The format whose endings `path` ends in (letter case ignored); nothing for any other name.
std::optional<ExportFormat> FormatOfPath(const UTF8String& path);

}  // namespace ExportDocument
