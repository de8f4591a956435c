// The facade's printing: the page rendered by the raster export into a tiled image, and its
// rectangles handed to the shell page by page.

#include "win/portable/ShellFacade.h"

#include "win/portable/FacadeSupport.h"
#include "win/portable/TiledImageWriter.h"

#include "controller/documents/DocumentFileHandler.h"
#include "controller/export/RasterExport.h"
#include "document/file/ProgressDialog.h"
#include "tiles/backing/TileBackingFile.h"
#include "tiles/transfer/TiledImageUtils.h"

namespace ShellFacade {

// Holds what the rendered page needs once the writer that made it is gone: the image, and the file
// its tiles are kept in, which has to outlast it.
struct PrintImage::Parts {
    std::shared_ptr<TileBackingFile> backingFile;
    std::shared_ptr<ITiledImage> image;
};

PrintImage::PrintImage(std::unique_ptr<Parts> parts) : fParts(std::move(parts)) {}

// The image goes before the backing file that holds its tiles.
PrintImage::~PrintImage() {
    if (fParts) fParts->image.reset();
}

// The size is read straight from the image, so fParts and its image must be set; RenderForPrinting
// builds a PrintImage only after checking that there is one.
std::uint32_t PrintImage::Width() const noexcept { return fParts->image->Width(); }
std::uint32_t PrintImage::Height() const noexcept { return fParts->image->Height(); }

bool PrintImage::CopyRect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                          std::uint8_t* pixels, std::int32_t stride) const noexcept {
    return ReportingErrors([&] { TiledImageUtils::TransferRectSetA(fParts->image, x, y, width, height, pixels, stride); });
}

// Returns null when the document has no handler, the export does not finish, the writer has no
// image or an error is caught on the way.
std::unique_ptr<PrintImage> RenderForPrinting(DocumentId document, double pixelsPerPoint) noexcept {
    std::unique_ptr<PrintImage> printed;
    ReportingErrors([&] {
        const auto handler = HandlerOf(document);
        if (!handler) return;
        auto parts = std::make_unique<PrintImage::Parts>();
        parts->backingFile = std::make_shared<TileBackingFile>(0);
        // The settings keep only this writer's address, so it is declared before the thread and
        // destroyed after it. It shares the backing file with parts, which keeps the tiles once
        // the writer has gone.
        WinPrinting::TiledImageWriter writer(parts->backingFile);
        ExportDocument::RasterExportSettings settings;
        settings.model = handler->GetModel();
        settings.format = ExportDocument::ExportFormat::kPrinting;  // no file: the writer is given
        settings.writer = &writer;
        settings.resolution = pixelsPerPoint;
        settings.bitsPerChannel = 8;
        settings.channels = 4;
        settings.alpha = true;
        settings.reportProgress = true;
        settings.opaqueBackground = true;
        ExportDocument::ExportAsRasterThread thread(std::move(settings));
        ProgressDialog::RunThread(thread, true);
        // An export that stopped early may have left some tiles unwritten, so only a finished
        // thread with an image gets as far as setting printed.
        if (!thread.IsFinished() || !writer.Image()) return;
        parts->image = writer.Image();
        printed = std::make_unique<PrintImage>(std::move(parts));
    });
    return printed;
}

bool DocumentIsOpen(DocumentId document) noexcept { return HandlerOf(document) != nullptr; }

}  // namespace ShellFacade
