/*
 * Picks the way a placed image's file is opened. Raster files go through the library's readers in
 * turn, over one stream that is handed back with the reader that accepted it. PDF files go through
 * a source kept in one process-wide slot, which a lock guards for both installing and reading.
 */
#include "document/imagefiles/PlacedImageFiles.h"

#include "imaging/adapters/ImageClaims.h"
#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "runtime/files/FileAccess.h"
#include "runtime/formatting/Formatting.h"

#include "LumRasterFormat/LumRasterFormat.h"

#include <mutex>

namespace {

// The installed source with its lock, made on first use: a higher layer installs its source while
// the program's statics are being made, in whatever order their files come.
struct InstalledPdfSource {
    std::mutex lock;
    PlacedImageFiles::PdfSource source;
};

InstalledPdfSource& Installed() {
    static InstalledPdfSource installed;
    return installed;
}

// The deleter gives the reader back through the library's own dispose call, so a plain delete
// never meets an object the library made.
std::shared_ptr<LumRasterFormat::IImageReader> AdoptPlacedReader(LumRasterFormat::IImageReader* reader) {
    return std::shared_ptr<LumRasterFormat::IImageReader>(
        reader, [](LumRasterFormat::IImageReader* r) { LumRasterFormat::DisposeReaderWriter(r); });
}

}  // namespace

void PlacedImageFiles::InstallPdfSource(PdfSource source) {
    InstalledPdfSource& installed = Installed();
    const std::lock_guard<std::mutex> lock(installed.lock);
    installed.source = std::move(source);
}

PlacedImageFiles::PdfSource PlacedImageFiles::CurrentPdfSource() {
    InstalledPdfSource& installed = Installed();
    const std::lock_guard<std::mutex> lock(installed.lock);
    // Copied while the lock is held: the caller then runs the functions without the lock, and a
    // later install does not change its copy.
    return installed.source;
}

bool PlacedImageFiles::IsPdfPath(const UTF8String& path) {
    const std::string& s = path.s;
    if (s.size() < 4) return false;
    const std::string tail = s.substr(s.size() - 4);
    // Only these two spellings match: "a.PDF" does, "a.Pdf" does not.
    return tail == ".pdf" || tail == ".PDF";
}

bool PlacedImageFiles::IsPdfColor(const UTF8String& colorSpace) {
    return colorSpace.s != "DeviceGray" && colorSpace.s != "CalGray";
}

PlacedImageFiles::OpenImage PlacedImageFiles::OpenRaster(const UTF8String& path) {
    OpenImage image;
    const auto adapter = std::make_shared<LumRasterFormatIOAdapter>(File::Open(path, File::kRead));
    image.stream = adapter;
    LumRasterFormat::IVirtualIO* stream = adapter.get();
    LumRasterFormat::IImageReader* reader = LumRasterFormat::TIFFReaderFactory(stream);
    // Each reader is tried only when the one before returned null, so the first that accepts the
    // stream wins.
    if (!reader) reader = LumRasterFormat::JPEGReaderFactory(stream);
    if (!reader) reader = LumRasterFormat::PhotoshopReaderFactory(stream);
    if (!reader) {
        // Must come before the general error: a refusal thrown here tells the user more than an
        // unrecognized format would.
        ImageClaims::ThrowIfRefused(path, *adapter);
        throw Formatting::Exception("The file is not a recognized image format");
    }
    image.reader = AdoptPlacedReader(reader);
    return image;
}
