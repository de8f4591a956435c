/*
 * Keeps one table of the exportable file types and answers from it both ways: from a format to its
 * entry and ending, and from a path's ending to its format.
 */
#include "controller/export/ExportFormat.h"

#include "runtime/files/Folders.h"

#include <stdexcept>

const std::array<ExportDocument::ExportFileType, 4>& ExportDocument::ExportFileTypes() {
    // Each entry's place must equal its format's number, since FileTypeOf indexes by it: kPSB is 2
    // and stands third.
    static const std::array<ExportFileType, 4> types = {{
        {ExportFormat::kTIFF, "TIFF File", "*.tif;*.tiff", {".tif", ".tiff"}},
        {ExportFormat::kJPEG, "JPEG File", "*.jpg;*.jpeg", {".jpg", ".jpeg"}},
        {ExportFormat::kPSB, "PSB (Photoshop)", "*.psb", {".psb", nullptr}},
        {ExportFormat::kPDF, "PDF", "*.pdf", {".pdf", nullptr}},
    }};
    return types;
}

const ExportDocument::ExportFileType& ExportDocument::FileTypeOf(ExportFormat format) {
    // kPrinting (-1) turns into a huge unsigned index, which at() refuses.
    return ExportFileTypes().at(static_cast<std::size_t>(format));
}

namespace {

bool EndsInOneOf(const UTF8String& path, const ExportDocument::ExportFileType& type) {
    for (const char* ending : type.endings)
        if (ending && File::HasExtension(path, UTF8String(ending))) return true;
    return false;
}

}  // namespace

UTF8String ExportDocument::CompleteExtension(const UTF8String& path, ExportFormat format) {
    const ExportFileType& type = FileTypeOf(format);
    // For TIFF, "map" becomes "map.tif" and "map.TIFF" stays, while "map.jpg" becomes
    // "map.jpg.tif": another format's ending does not count.
    return EndsInOneOf(path, type) ? path : UTF8String(path.s + type.endings[0]);
}

std::optional<ExportDocument::ExportFormat> ExportDocument::FormatOfPath(const UTF8String& path) {
    for (const ExportFileType& type : ExportFileTypes())
        if (EndsInOneOf(path, type)) return type.format;
    return std::nullopt;
}
