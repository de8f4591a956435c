#include "controller/export/PDFExport.h"

#include "controller/export/ExportFile.h"

#include "graphics/fonts/Fonts.h"
#include "graphics/pdf/PDFDeflate.h"
#include "graphics/pdf/PDFGraphicsPort.h"
#include "graphics/rasterize/DisplayListUtils.h"
#include "tiles/transfer/TiledImageUtils.h"

#include "runtime/appinfo/AppInfo.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/Progress.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>

UTF8String ExportDocument::CreatorText() {
    return UTF8String("Lumora 3 Version " + AppInfo::Version().s + " " + AppInfo::Platform().s);
}

std::uint8_t ExportDocument::Unpremultiply(std::uint8_t colour, std::uint8_t alpha) noexcept {
    if (alpha == 255) return colour;
    if (alpha == 0) return 255;
    const std::uint32_t k = (255u * 65536u) / alpha + 1;
    const std::uint32_t value = (std::uint32_t(colour) * k) >> 16;
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(value, 255));
}

PoDoFo::pdf_long ExportDocument::PdfMemoryInputStream::Read(char* buffer, PoDoFo::pdf_long count,
                                                            PoDoFo::pdf_long* remaining) {
    if (count < 0) throw std::invalid_argument("PdfMemoryInputStream received negative count of bytes to read");
    const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), fLength - fPosition);
    if (n) std::memcpy(buffer, fData + fPosition, n);
    fPosition += n;
    if (remaining) *remaining = static_cast<PoDoFo::pdf_long>(fLength - fPosition);
    return static_cast<PoDoFo::pdf_long>(n);
}

void ExportDocument::DrawDisplayListToPDF(PoDoFo::PdfDocument* document, const std::shared_ptr<PoDoFo::PdfPainter>& painter,
                                          PoDoFo::PdfFont* defaultFont, CachedPDFFontMap* fontCache,
                                          const AnchoredDisplayList& list, const Rect2& rect,
                                          const GraphicsMatrix& pageTransform) {
    const Vector2 first = list.GetFirstCorner(), second = list.GetSecondCorner();
    // A recording anchored on no area has no scale that maps it onto the rectangle.
    if (!(std::fabs(second.x - first.x) > 0 && std::fabs(second.y - first.y) > 0)) return;
    const GraphicsMatrix toRect =
        GraphicsMatrix::FromRects(Rect2(0, 0, second.x - first.x, second.y - first.y), rect);
    const bool flipText = toRect[1].y > 0;
    auto port = std::make_shared<PDFGraphicsPort>(document, painter, defaultFont, fontCache, flipText);
    port->save();
    port->transform(toRect * pageTransform);
    DisplayListUtils::PlayTranslated(list.GetDisplayList(), port, Vector2(-first.x, -first.y));
    port->restore();
}


namespace {

// Premultiplied RGBA pixels' straight colour (3 bytes a pixel, Unpremultiply). A map's image is
// mostly opaque, whose colour is its own, and clear outside, where the colour is white: four
// pixels that are all one or all the other are passed without a look at each.
void StraightColour(const std::uint8_t* pixels, std::size_t count, std::uint8_t* colour) noexcept {
    const auto alphas = [pixels](std::size_t i) noexcept {
        std::uint32_t a = 0;
        for (std::size_t k = 0; k < 4; ++k) a = a << 8 | pixels[4 * (i + k) + 3];
        return a;
    };
    const auto one = [pixels, colour](std::size_t k) noexcept {
        for (std::size_t j = 0; j < 3; ++j) colour[3 * k + j] = Unpremultiply(pixels[4 * k + j], pixels[4 * k + 3]);
    };
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const std::uint32_t four = alphas(i);
        std::uint8_t* const c = colour + 3 * i;
        if (four == 0xFFFFFFFF) {
            for (std::size_t k = 0; k < 4; ++k) std::memcpy(c + 3 * k, pixels + 4 * (i + k), 3);
        } else if (four == 0) {
            std::memset(c, 0xFF, 12);
        } else {
            for (std::size_t k = i; k < i + 4; ++k) one(k);
        }
    }
    for (; i < count; ++i) one(i);
}

}  // namespace

namespace {

// Bytes [begin, end) of a picture stream (3 bytes a pixel, StraightColour), from `straight`
// (first pixel, count, out), which writes the straight colour of those pixels. The whole pixels go
// straight into `out`; a pixel the range cuts (at most one at each end) goes through a pixel of
// its own.
template <class Straight>
void ColourBytes(std::size_t begin, std::size_t end, std::uint8_t* out, const Straight& straight) {
    const std::size_t firstPixel = begin / 3;
    const std::size_t head = (3 - begin % 3) % 3, wholeFirst = firstPixel + (head != 0);
    const std::size_t wholeEnd = end / 3, tail = end % 3;
    std::uint8_t cut[3];
    if (head != 0) {
        straight(firstPixel, 1, cut);
        std::memcpy(out, cut + (3 - head), std::min(head, end - begin));
    }
    if (wholeEnd > wholeFirst) straight(wholeFirst, wholeEnd - wholeFirst, out + head);
    if (tail != 0 && wholeEnd >= wholeFirst) {
        straight(wholeEnd, 1, cut);
        std::memcpy(out + (end - begin - tail), cut, tail);
    }
}

// Rows read at once: whole tile rows (32 rows of 8-bit RGBA), about this many bytes of them.
constexpr std::size_t kTileRows = 32;
constexpr std::size_t kRunBytes = std::size_t{1} << 20;

// A buffer of at least `bytes` that the calling thread keeps for its next call. The rows of each
// piece, taken fresh, were pages the kernel cleared anew for every piece (the allocator gives a
// freed megabyte back): about 16,000 page faults at 1200 dpi, dearer than the pieces' work.
std::uint8_t* RowBuffer(std::size_t bytes) {
    thread_local std::unique_ptr<std::uint8_t[]> buffer;
    thread_local std::size_t held = 0;
    if (held < bytes) {
        buffer.reset();
        buffer = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
        held = bytes;
    }
    return buffer.get();
}

// The transfer engine's kernels over 8-bit RGBA tile runs read in place: the straight colour (3
// bytes a pixel) and the alpha (1 byte a pixel).
void StraightColourRun(unsigned char* buffer, unsigned char* tile, std::uint32_t pixels) {
    StraightColour(tile, pixels, buffer);
}
void AlphaRun(unsigned char* buffer, unsigned char* tile, std::uint32_t pixels) {
    for (std::uint32_t i = 0; i < pixels; ++i) buffer[i] = tile[4 * i + 3];
}

// Pixels [first, end) of the image in row order, `stride` bytes each into `out`, by `kernel`
// straight from the tiles: a cut row at either end, the whole rows between as one rectangle.
void PixelsInPlace(ITiledImage& image, std::size_t first, std::size_t end, std::uint8_t* out, std::uint32_t stride,
                   TiledImageUtils::RunKernel kernel) {
    const std::size_t w = image.Width();
    while (first < end) {
        const auto row = static_cast<std::uint32_t>(first / w), x = static_cast<std::uint32_t>(first % w);
        const std::size_t rows = x == 0 ? (end - first) / w : 0;
        const std::size_t pixels = rows != 0 ? rows * w : std::min<std::size_t>(end - first, w - x);
        TiledImageUtils::TransferRectImpl(image, x, row, rows != 0 ? static_cast<std::uint32_t>(w) : static_cast<std::uint32_t>(pixels),
                                          rows != 0 ? static_cast<std::uint32_t>(rows) : 1, out,
                                          static_cast<std::int32_t>(w * stride), stride, kernel, false);
        first += pixels;
        out += pixels * stride;
    }
}

// Bytes [begin, end) of the image's picture stream (`colour`: 3 bytes a pixel, StraightColour)
// or mask stream (1 byte a pixel, its alpha). 8-bit RGBA tiles are read in place, each run
// converted as it is read: a copy of the rows first was a second pass over the whole image for
// each stream. Other formats are read a run of whole tile rows at a time (about kRunBytes, at
// least one tile row) into the thread's row buffer as 8-bit RGBA.
void ImageStreamBytes(const std::shared_ptr<ITiledImage>& image, bool colour, std::size_t begin, std::size_t end,
                      std::uint8_t* out) {
    if (TiledImageUtils::FormatIndex(*image) == 1) {
        if (colour)
            ColourBytes(begin, end, out, [&](std::size_t first, std::size_t count, std::uint8_t* to) {
                PixelsInPlace(*image, first, first + count, to, 3, StraightColourRun);
            });
        else
            PixelsInPlace(*image, begin, end, out, 1, AlphaRun);
        return;
    }
    const std::size_t stride = colour ? 3 : 1, w = image->Width(), rowBytes = w * 4;
    const std::size_t firstPixel = begin / stride, endPixel = (end + stride - 1) / stride;
    const std::size_t firstRow = firstPixel / w, endRow = (endPixel - 1) / w + 1;
    const std::size_t runRows = std::max<std::size_t>(1, kRunBytes / rowBytes / kTileRows) * kTileRows;
    std::uint8_t* const rows = RowBuffer(std::min(runRows, endRow - firstRow) * rowBytes);
    for (std::size_t row = firstRow; row < endRow;) {
        // Runs end on multiples of runRows, so that each tile is read in one run.
        const std::size_t next = std::min(endRow, (row / runRows + 1) * runRows);
        TiledImageUtils::TransferRectSetB(image, 0, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(w),
                                          static_cast<std::uint32_t>(next - row), rows, static_cast<std::int32_t>(rowBytes));
        const std::size_t runFirst = std::max(firstPixel, row * w), runEnd = std::min(endPixel, next * w);
        const std::uint8_t* const pixels = rows + (runFirst - row * w) * 4;
        if (colour) {
            const std::size_t from = std::max(begin, runFirst * 3), to = std::min(end, runEnd * 3);
            ColourBytes(from, to, out + (from - begin), [&](std::size_t first, std::size_t count, std::uint8_t* into) {
                StraightColour(pixels + (first - runFirst) * 4, count, into);
            });
        } else {
            std::uint8_t* const alpha = out + (runFirst - begin);
            for (std::size_t i = 0; i < runEnd - runFirst; ++i) alpha[i] = pixels[4 * i + 3];
        }
        row = next;
    }
}

}  // namespace

std::size_t ExportDocument::ImagePieceBytes(const ITiledImage& image, std::size_t bytesPerPixel) {
    const std::size_t tileRowBytes = std::size_t{image.Width()} * image.TileHeight() * bytesPerPixel;
    return std::max<std::size_t>(1, PDFDeflate::kPieceBytes / tileRowBytes) * tileRowBytes;
}

void ExportDocument::DrawImageToPDF(PoDoFo::PdfDocument* document, PoDoFo::PdfPainter& painter,
                                    const std::shared_ptr<ITiledImage>& image, const Rect2& rect,
                                    const GraphicsMatrix& pageTransform) {
    const std::uint32_t w = image->Width(), h = image->Height();
    if (w == 0 || h == 0) return;
    // The picture and the mask, each compressed in pieces on the workers, each piece made from
    // the rows under it as it is compressed: no page-sized picture or mask is ever held (at print
    // resolution they were hundreds of megabytes, written once and read once).
    const std::size_t pixels = std::size_t(w) * h;
    const std::vector<char> streams[2] = {
        PDFDeflate::Deflated(
            pixels * 3,
            [&](std::size_t begin, std::size_t end, std::uint8_t* out) { ImageStreamBytes(image, true, begin, end, out); },
            ImagePieceBytes(*image, 3), kPictureMethod),
        PDFDeflate::Deflated(
            pixels,
            [&](std::size_t begin, std::size_t end, std::uint8_t* out) { ImageStreamBytes(image, false, begin, end, out); },
            ImagePieceBytes(*image, 1), kMaskMethod)};
    const PoDoFo::PdfName flate(PoDoFo::PdfFilterFactory::FilterTypeToName(PoDoFo::ePdfFilter_FlateDecode));
    PdfMemoryInputStream colourStream(streams[0].data(), streams[0].size());
    PdfMemoryInputStream alphaStream(streams[1].data(), streams[1].size());
    PoDoFo::PdfImage mask(document);
    mask.SetImageColorSpace(PoDoFo::ePdfColorSpace_DeviceGray);
    mask.GetObject()->GetDictionary().AddKey(PoDoFo::PdfName::KeyFilter, flate);
    mask.SetImageDataRaw(w, h, 8, &alphaStream);
    PoDoFo::PdfImage picture(document);
    picture.SetImageColorSpace(PoDoFo::ePdfColorSpace_DeviceRGB);
    picture.GetObject()->GetDictionary().AddKey(PoDoFo::PdfName::KeyFilter, flate);
    picture.SetImageDataRaw(w, h, 8, &colourStream);
    picture.SetImageSoftmask(&mask);
    const Vector2 topLeft = GraphicsMatrix::Transform(Vector2(rect.x0, rect.y0), pageTransform);
    const Vector2 bottomRight = GraphicsMatrix::Transform(Vector2(rect.x1, rect.y1), pageTransform);
    painter.DrawImage(topLeft.x, bottomRight.y, &picture, (bottomRight.x - topLeft.x) / w, (topLeft.y - bottomRight.y) / h);
}

namespace {

// The PDF library's output as a stream into an export's file. A failed write makes the stream bad
// and is kept by the file, which refuses to be committed then; nothing is thrown through the
// library.
class FileStreamBuffer final : public std::streambuf {
public:
    explicit FileStreamBuffer(std::shared_ptr<File::IFileAccess> file) : fFile(std::move(file)), fBuffer(kBytes) {
        setp(fBuffer.data(), fBuffer.data() + fBuffer.size());
    }

protected:
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    int sync() override { return Drain() ? 0 : -1; }
    pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override {
        if (!(which & std::ios_base::out) || !Drain()) return pos_type(off_type(-1));
        try {
            const std::int32_t origin = way == std::ios_base::beg   ? File::kSeekBegin
                                        : way == std::ios_base::end ? File::kSeekEnd
                                                                    : File::kSeekCurrent;
            fFile->SetPointer(origin, offset);
            return pos_type(off_type(fFile->GetPointer()));
        } catch (const std::exception&) {
            return pos_type(off_type(-1));
        }
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    static constexpr std::size_t kBytes = std::size_t{1} << 16;

    bool Drain() {
        const auto count = static_cast<std::uint64_t>(pptr() - pbase());
        setp(fBuffer.data(), fBuffer.data() + fBuffer.size());
        if (count == 0) return true;
        try {
            fFile->Write(fBuffer.data(), count);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    std::shared_ptr<File::IFileAccess> fFile;
    std::vector<char> fBuffer;
};

// "PDF error: " and the library's own account of what failed.
Formatting::Exception PdfFailure(const PoDoFo::PdfError& error) {
    const PoDoFo::TDequeErrorInfo& stack = error.GetCallstack();
    const std::string detail =
        !stack.empty() && !stack.front().GetInformation().empty() ? stack.front().GetInformation()
                                                                   : std::to_string(static_cast<int>(error.GetError()));
    return Formatting::Exception(UTF8String("PDF error: ^1"), UTF8String(detail));
}

}  // namespace

void ExportDocument::ExportAsPDF(const PDFExportSettings& s) {
    const DocumentOutput::Collected collected = DocumentOutput::Collect(s.model, s.pageItems);
    WritePDF(collected.entries, DocumentOutput::ExportArea(s.model, s.pageItems, collected.extent), s.outputPath,
             s.reportProgress);
}

void ExportDocument::WritePDF(const std::vector<DocumentOutput::Entry>& entries, const Rect2& area,
                              const UTF8String& outputPath, bool reportProgress) {
    const double w = area.x1 - area.x0, h = area.y1 - area.y0;
    if (!(w > 0 && h > 0)) throw Formatting::Exception("The export area is empty");
    const GraphicsMatrix pageTransform = GraphicsMatrix::FromRects(area, Rect2(0, h, w, 0));

    Fonts::Initialize();
    const UTF8String defaultName = Fonts::GetDefaultFontName();
    const UTF8String fontPath = Fonts::LookupFont(Fonts::GetPostScriptName(defaultName));

    // The file replaces the one at the path only once it is whole. Made before the library's
    // error handling: a file that cannot be made is the file system's error, as for raster files.
    ExportFile file(outputPath);
    FileStreamBuffer buffer(file.Access());
    std::ostream stream(&buffer);
    // The font cache outlives the document: the document reads the faces until it is closed.
    CachedPDFFontMap fontCache;
    try {
        PoDoFo::PdfOutputDevice device(&stream);
        PoDoFo::PdfStreamedDocument document(&device, PoDoFo::ePdfVersion_1_4, nullptr, PoDoFo::ePdfWriteMode_Clean);
        UsableFontsOfDocument releaseFonts(&document);
        const PoDoFo::PdfString creator(CreatorText().s.c_str());
        document.GetInfo()->SetCreator(creator);
        document.GetInfo()->SetProducer(creator);
        auto painter = std::make_shared<PoDoFo::PdfPainter>();
        PoDoFo::PdfFont* defaultFont =
            CreateUsableFont(&document, nullptr, defaultName, fontPath,
                             PoDoFo::PdfEncodingFactory::GlobalMacRomanEncodingInstance(), false, false, false, false);
        PoDoFo::PdfPage* page = document.CreatePage(PoDoFo::PdfRect(0, 0, w, h));
        painter->SetPage(page);

        std::unique_ptr<Progress::Level> exporting;
        if (reportProgress)
            exporting = std::make_unique<Progress::Level>(0, std::max<std::size_t>(entries.size(), 1), UTF8String("Exporting"));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const DocumentOutput::Entry& entry = entries[i];
            if (entry.displayList)
                DrawDisplayListToPDF(&document, painter, defaultFont, &fontCache, *entry.displayList, entry.rect,
                                     pageTransform);
            else if (entry.image)
                DrawImageToPDF(&document, *painter, entry.image, entry.rect, pageTransform);
            else
                continue;
            if (exporting) Progress::SetCurrent(double(i), double(i));
            // A full disk ends the export here rather than after the last entry.
            file.ThrowIfWriteFailed();
        }
        std::unique_ptr<Progress::Level> writing;
        if (reportProgress) writing = std::make_unique<Progress::Level>(0, 1, UTF8String("Writing PDF file"));
        painter->FinishPage();
        document.Close();
    } catch (const PoDoFo::PdfError& error) {
        throw PdfFailure(error);
    }
    stream.flush();
    file.Commit();
}

ExportDocument::ExportAsPDFThread::~ExportAsPDFThread() {
    if (IsJoinable()) Join();
}

void ExportDocument::ExportAsPDFThread::run() {
    PDFExportSettings settings = fSettings;
    settings.reportProgress = true;
    ExportAsPDF(settings);
    fFinished = true;
}
