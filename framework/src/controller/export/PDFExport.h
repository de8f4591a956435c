#pragma once
// PDF export: a document, or chosen page items, as a one-page PDF file. Layers drawn with vector
// graphics are drawn again through the PDF port, so maps, labels and art stay independent of any
// resolution; a layer that has only an image is placed as an RGB image with a grey soft mask for
// its transparency. The page is as large as the export area, one point per document unit.

#include "controller/export/DocumentOutput.h"

#include "graphics/pdf/PDFDeflate.h"
#include "graphics/pdf/PDFFonts.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/threads/thread_base.h"

#include <podofo/podofo.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ExportDocument {

struct PDFExportSettings {
    std::shared_ptr<Model> model;
    std::vector<std::shared_ptr<ModelObject>> pageItems;  // empty: the whole page
    UTF8String outputPath;
    bool reportProgress = false;
};

// The text of the Creator and Producer entries: "Lumora 3 Version <version> <platform>".
UTF8String CreatorText();

// The whole export on the calling thread, into the output path as an export file (ExportFile.h):
// the file there is replaced only by a complete one. PDF library errors become
// Formatting::Exception "PDF error: ^1" with the first call-stack entry's information, or the
// error code when there is none; a file that cannot be made or written is the export file's
// Formatting::Exception naming it; errors of the ports and of playback pass through.
void ExportAsPDF(const PDFExportSettings& settings);
// ExportAsPDF after the collection: the entries drawn on a page of the export area into the file
// at `outputPath`, with the errors of ExportAsPDF ("The export area is empty" for an area
// without width or height). Progress ("Exporting", a step an entry) only with `reportProgress`,
// so that a PDF written beside other files touches no progress range.
void WritePDF(const std::vector<DocumentOutput::Entry>& entries, const Rect2& area, const UTF8String& outputPath,
              bool reportProgress);

class ExportAsPDFThread final : public thread_base {
public:
    explicit ExportAsPDFThread(PDFExportSettings settings) : fSettings(std::move(settings)) {}
    ~ExportAsPDFThread() override;
    bool IsFinished() const noexcept { return fFinished.load(); }

protected:
    void run() override;

private:
    PDFExportSettings fSettings;
    std::atomic<bool> fFinished{false};
};

// Draws an entry's recording so that its anchor corners fill `rect`, through a PDF port of its
// own; `pageTransform` takes document space to page space. A recording anchored on a corner pair
// without width or height (or NaN) draws nothing.
void DrawDisplayListToPDF(PoDoFo::PdfDocument* document, const std::shared_ptr<PoDoFo::PdfPainter>& painter,
                          PoDoFo::PdfFont* defaultFont, CachedPDFFontMap* fontCache, const AnchoredDisplayList& list,
                          const Rect2& rect, const GraphicsMatrix& pageTransform);

// How DrawImageToPDF compresses a picture and its mask. A print-resolution map's picture is mostly
// its image's pixels repeated: level 3 took 0.41 s of one processor for the 136 MB picture of a
// 40 cm map at 600 dpi, where the default level took 0.74 s (9.5 MB against 6.1 MB); levels 4
// and 5 saved little time, and levels 1 and 2 took as long as 3 for a larger picture. The mask is
// runs of clear and opaque: runs alone took 0.06 s for its 45 MB and made 95 KB, the default
// level 0.16 s and 111 KB.
inline constexpr PDFDeflate::Method kPictureMethod{3, false};
inline constexpr PDFDeflate::Method kMaskMethod{6, true};

// The bytes of each compressed piece of an image's stream of `bytesPerPixel` bytes a pixel (3 for
// the picture, 1 for the mask): whole rows of the image's tiles, as many as make about
// PDFDeflate::kPieceBytes (one at least), so that a piece reads each tile under it once.
std::size_t ImagePieceBytes(const ITiledImage& image, std::size_t bytesPerPixel);

// Places the image so that it fills `rect`: colour un-premultiplied (fully transparent pixels
// white), alpha as the soft mask. The two streams are compressed on the worker pool by
// PDFDeflate::Deflated (kPictureMethod, kMaskMethod), each piece from the rows it needs, read as
// it is compressed; cancel_exception when the calling thread is cancelled meanwhile.
void DrawImageToPDF(PoDoFo::PdfDocument* document, PoDoFo::PdfPainter& painter,
                    const std::shared_ptr<ITiledImage>& image, const Rect2& rect, const GraphicsMatrix& pageTransform);

// One premultiplied 8-bit pixel's colour sample made straight again: c x (floor(255 x 65536 / a)
// + 1) >> 16 for 0 < a < 255; unchanged at 255; 255 (white) at 0.
std::uint8_t Unpremultiply(std::uint8_t colour, std::uint8_t alpha) noexcept;

// A PDF library input stream over bytes the caller keeps alive.
class PdfMemoryInputStream final : public PoDoFo::PdfInputStream {
public:
    PdfMemoryInputStream(const void* data, std::uint64_t length) : fData(static_cast<const char*>(data)), fLength(length) {}
    // Copies up to `count` bytes from the position and advances; `remaining`, when given, gets
    // the bytes left after this read. 0 at the end. std::invalid_argument for a negative count.
    PoDoFo::pdf_long Read(char* buffer, PoDoFo::pdf_long count, PoDoFo::pdf_long* remaining = nullptr) override;

private:
    const char* fData;
    std::uint64_t fLength;
    std::uint64_t fPosition = 0;
};

}  // namespace ExportDocument
