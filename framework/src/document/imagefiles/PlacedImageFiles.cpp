#include "document/imagefiles/PlacedImageFiles.h"

#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "runtime/files/FileAccess.h"
#include "runtime/formatting/Formatting.h"

#include "LumRasterFormat/LumRasterFormat.h"

#include <mutex>

namespace {

std::mutex gPdfSourceLock;
PlacedImageFiles::PdfSource gPdfSource;

std::shared_ptr<LumRasterFormat::IImageReader> AdoptPlacedReader(LumRasterFormat::IImageReader* reader) {
    return std::shared_ptr<LumRasterFormat::IImageReader>(
        reader, [](LumRasterFormat::IImageReader* r) { LumRasterFormat::DisposeReaderWriter(r); });
}

}  // namespace

void PlacedImageFiles::InstallPdfSource(PdfSource source) {
    const std::lock_guard<std::mutex> lock(gPdfSourceLock);
    gPdfSource = std::move(source);
}

PlacedImageFiles::PdfSource PlacedImageFiles::CurrentPdfSource() {
    const std::lock_guard<std::mutex> lock(gPdfSourceLock);
    return gPdfSource;
}

bool PlacedImageFiles::IsPdfPath(const UTF8String& path) {
    const std::string& s = path.s;
    if (s.size() < 4) return false;
    const std::string tail = s.substr(s.size() - 4);
    return tail == ".pdf" || tail == ".PDF";
}

bool PlacedImageFiles::IsPdfColor(const UTF8String& colorSpace) {
    return colorSpace.s != "DeviceGray" && colorSpace.s != "CalGray";
}

PlacedImageFiles::OpenImage PlacedImageFiles::OpenRaster(const UTF8String& path) {
    OpenImage image;
    image.stream = std::make_shared<LumRasterFormatIOAdapter>(File::Open(path, File::kRead));
    LumRasterFormat::IVirtualIO* stream = image.stream.get();
    LumRasterFormat::IImageReader* reader = LumRasterFormat::TIFFReaderFactory(stream);
    if (!reader) reader = LumRasterFormat::JPEGReaderFactory(stream);
    if (!reader) reader = LumRasterFormat::PhotoshopReaderFactory(stream);
    if (!reader) throw Formatting::Exception("The file is not a recognized image format");
    image.reader = AdoptPlacedReader(reader);
    return image;
}
