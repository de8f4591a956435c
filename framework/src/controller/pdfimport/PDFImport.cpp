/*
 * Finds the image of a PDF's first page, with its pixel data on request and the size at which the
 * page paints it. The page's resources are walked for image XObjects, one is chosen by its
 * selection key and its claimed size is checked before anything is decoded; the page content is
 * then run up to the point where that image is painted. Describing and loading share this path and
 * differ only in the decoding. PDFImageReader hands the decoded bytes out row by row, and a static
 * initialiser registers both operations with PlacedImageFiles.
 */
#include "controller/pdfimport/PDFImport.h"

#include "controller/pdfimport/PDFImageBounds.h"
#include "document/imagefiles/PlacedImageFiles.h"
#include "imaging/adapters/ImageClaims.h"
#include "runtime/files/Folders.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace PDFParser {

namespace {

bool IsPdfName(const UTF8String& path) { return File::HasExtension(path, UTF8String("PDF")); }

// PoDoFo reports through PdfError, which is no standard exception: turn it into ours at the one
// place where PoDoFo is called, so callers see one kind of error.
template <class F>
auto WithPdfLibrary(F&& work) -> decltype(work()) {
    // Only PdfError is translated; NoImage, std::invalid_argument and other exceptions pass
    // through unchanged. The work runs inside the try, so the document it opens is closed again
    // before the caller sees a result or an error.
    try {
        return work();
    } catch (const PoDoFo::PdfError& e) {
        const char* name = PoDoFo::PdfError::ErrorName(e.GetError());
        throw LibraryError(name ? name : "unknown error");
    }
}

// A loaded document whose first page exists; "PDF file has no content" otherwise.
struct FirstPage {
    // The document owns the page, so `page` and whatever is reached through it are valid only
    // while this object lives.
    PoDoFo::PdfMemDocument document;
    PoDoFo::PdfPage* page = nullptr;

    explicit FirstPage(const UTF8String& path) {
        // A static switch of the library: it silences PoDoFo's logging for the whole process, not
        // just for this document.
        PoDoFo::PdfError::EnableLogging(false);
        document.Load(path.s.c_str(), false);
        // The page tree is tested first, so the pages are counted only when there is a tree to
        // count in.
        if (!document.GetPagesTree() || document.GetPageCount() <= 0) {
            throw std::invalid_argument("PDF file has no content");
        }
        page = document.GetPage(0);
        if (!page) throw std::invalid_argument("PDF file has no content");
    }
};

// Follows a single reference. A null object stays null and a reference to an absent object gives
// null, so callers must test the result.
const PoDoFo::PdfObject* Resolve(const PoDoFo::PdfVecObjects& objects, const PoDoFo::PdfObject* object) {
    if (object && object->IsReference()) return objects.GetObject(object->GetReference());
    return object;
}

bool IsDictionaryOrReference(PDFDataType type) {
    return type == PoDoFo::ePdfDataType_Dictionary || type == PoDoFo::ePdfDataType_Reference;
}

constexpr std::int64_t kPDFImageSlackBytes = 4096;

// The bytes the image's samples take at most, as its dictionary claims them: a colour-space
// resource's name says nothing of its components, so four are allowed for any colour space.
std::int64_t ClaimedImageBytes(const ImageInfo& info) {
    if (info.fWidth <= 0 || info.fHeight <= 0) return 0;
    // Widened to 64 bits before multiplying, since width times components times depth can exceed
    // 32 bits. Rows are rounded up to whole bytes: 10 pixels at 1 bit make 40 bits or 5 bytes, and
    // 5 such rows 25 bytes. A depth of 0 counts as 1.
    const std::int64_t bits = std::int64_t(info.fWidth) * 4 * std::max<std::int64_t>(info.fBitsPerComponent, 1);
    return (bits + 7) / 8 * info.fHeight;
}

}  // namespace

bool FindImagesPDFTypeHandler::OnDictionaryBegin(const PoDoFo::PdfObject& dictionary,
                                                 const std::vector<std::pair<std::string, PDFDataType>>& keys) {
    for (const auto& [key, type] : keys) {
        if (key != "XObject" || !IsDictionaryOrReference(type)) continue;
        // `keys` tells only the type of the entry; the object itself comes from the dictionary,
        // and may be a reference that has to be followed first.
        const PoDoFo::PdfObject* xobjects = Resolve(fObjects, dictionary.GetDictionary().GetKey(PoDoFo::PdfName("XObject")));
        if (!xobjects || !xobjects->IsDictionary()) continue;
        for (const auto& [name, stored] : xobjects->GetDictionary().GetKeys()) {
            if (!IsDictionaryOrReference(stored->GetDataType())) continue;
            const PoDoFo::PdfObject* image = Resolve(fObjects, stored);
            // Without a stream there would be nothing to decode, and fStream below relies on its
            // presence.
            if (!image || !image->IsDictionary() || !image->HasStream()) continue;
            const PoDoFo::PdfDictionary& entries = image->GetDictionary();
            const PoDoFo::PdfObject* bits = entries.GetKey(PoDoFo::PdfName("BitsPerComponent"));
            const PoDoFo::PdfObject* colorSpace = entries.GetKey(PoDoFo::PdfName("ColorSpace"));
            const PoDoFo::PdfObject* height = entries.GetKey(PoDoFo::PdfName("Height"));
            const PoDoFo::PdfObject* width = entries.GetKey(PoDoFo::PdfName("Width"));
            const PoDoFo::PdfObject* subtype = entries.GetKey(PoDoFo::PdfName("Subtype"));
            const PoDoFo::PdfObject* typeName = entries.GetKey(PoDoFo::PdfName("Type"));
            // "Type" is optional in an XObject (some writers leave it out); when given it must agree.
            if (!bits || !colorSpace || !height || !width || !subtype) continue;
            // These entries are not resolved, so an image that gives its width, height or depth by
            // reference is passed over.
            if (!bits->IsNumber() || !height->IsNumber() || !width->IsNumber()) continue;
            // The colour space must be a plain name. One written as an array, as indexed and
            // ICC-based spaces are, takes the image out of the selection.
            if (!colorSpace->IsName() || !subtype->IsName() || (typeName && !typeName->IsName())) continue;
            if (subtype->GetName().GetName() != "Image") continue;
            if (typeName && typeName->GetName().GetName() != "XObject") continue;
            ImageInfo info;
            info.fName = name.GetName();
            info.fBitsPerComponent = static_cast<std::uint8_t>(bits->GetNumber());
            info.fHeight = static_cast<std::int32_t>(height->GetNumber());
            info.fWidth = static_cast<std::int32_t>(width->GetNumber());
            info.fColorSpace = colorSpace->GetName().GetName();
            // The stream still belongs to the document, so this pointer must be used before the
            // document closes; FindFirstPageImage clears it afterwards.
            info.fStream = const_cast<PoDoFo::PdfObject*>(image)->GetStream();
            fImages.push_back(std::move(info));
        }
    }
    return false;
}

// The length is clamped to the bytes really held: 500 claimed over 300 bytes becomes 300, and a
// negative length 0. The clamp reads fData.size() after the move, so fData has to be declared
// before fDataLength in the class.
PDFImageReader::PDFImageReader(std::vector<std::uint8_t>&& data, std::int64_t dataLength,
                               LumRasterFormat::ColorSpace colorSpace, std::uint32_t width, std::uint32_t height,
                               std::uint32_t channels, std::uint32_t bitsPerChannel)
    : fData(std::move(data)), fDataLength(std::clamp<std::int64_t>(dataLength, 0, std::int64_t(fData.size()))),
      fColorSpace(colorSpace), fWidth(width), fHeight(height), fChannels(channels), fBitsPerChannel(bitsPerChannel) {}

// Alpha is left out of the count until AcceptAlpha is called: four channels with alpha report
// three. RowBytes changes along with it, so the choice belongs before a row buffer is sized.
std::uint32_t PDFImageReader::Channels() { return HasAlpha() && !fAcceptAlpha ? fChannels - 1 : fChannels; }

void PDFImageReader::AcceptAlpha() {
    if (HasAlpha()) fAcceptAlpha = true;
}

bool PDFImageReader::Resolution(double& x, double& y, std::int32_t& unit) {
    // A fixed value, not read from the file: at 72 pixels per inch one pixel equals one unit of
    // PDF's default user space.
    x = 72.0;
    y = 72.0;
    unit = LumRasterFormat::kPixelsPerInch;
    return true;
}

std::uint32_t PDFImageReader::RowBytes() { return Channels() * fWidth * (fBitsPerChannel / 8); }

bool PDFImageReader::ReadRow(void* buffer) {
    if (fRow >= fHeight) return false;
    // The buffer must hold a whole stride. With 100 RGB pixels at 8 bits the stride is 300, so row
    // 2 starts at 600; if the data ends at 750, 150 bytes are copied and 150 zeroed. Past the data
    // `held` is 0 and the row is all zeros, yet still counts as read; only the image height ends
    // the reading.
    const std::int64_t stride = std::int64_t(fChannels) * fWidth * (fBitsPerChannel / 8);
    const std::int64_t start = stride * fRow;
    const std::int64_t held = std::clamp<std::int64_t>(fDataLength - start, 0, stride);
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (held > 0) std::memcpy(out, fData.data() + start, static_cast<std::size_t>(held));
    std::memset(out + held, 0, static_cast<std::size_t>(stride - held));
    ++fRow;
    return true;
}

// A row beyond the end is held at fHeight, where the next ReadRow returns false.
void PDFImageReader::SeekRow(std::uint32_t row) { fRow = std::min(row, fHeight); }

namespace PDFImport {

// Every name not listed counts as three channels, "DeviceRGB" and the names of colour-space
// resources alike.
std::uint32_t ChannelsOf(const std::string& colorSpace) {
    if (colorSpace == "DeviceGray" || colorSpace == "CalGray") return 1;
    if (colorSpace == "DeviceCMYK") return 4;
    return 3;
}

ImageInfo ChooseImage(std::vector<ImageInfo>& images) {
    if (images.empty()) throw std::invalid_argument("You were not supposed to provide an empty list of ImageInfos");
    std::size_t best = 0;
    for (std::size_t i = 1; i < images.size(); ++i) {
        // The strict comparison lets the first of equals win: keys 5, 9, 9 choose the second
        // image. The winner is moved out, so its entry in the caller's list should not be used
        // again.
        if (images[i].fSelectionKey > images[best].fSelectionKey) best = i;
    }
    return std::move(images[best]);
}

ImageInfo FindFirstPageImage(const UTF8String& path, bool loadData) {
    return WithPdfLibrary([&] {
        FirstPage first(path);
        const PoDoFo::PdfObject* resources = first.page->GetResources();
        if (!resources) throw NoImage();
        FindImagesPDFTypeHandler handler(first.document.GetObjects());
        WalkPDFObject(*resources, handler);
        // Tested before ChooseImage, which would report an empty list as std::invalid_argument;
        // describing a file relies on NoImage to tell "no picture" from a failure.
        if (handler.Images().empty()) throw NoImage();
        ImageInfo chosen = ChooseImage(handler.Images());
        // The one check of image claims, before anything is sized by this one. A picture's
        // filters (Flate, DCT, the fax codings, JBIG2) leave no useful least size, so only the
        // pixel budget judges it; its decoded bytes have the limit below besides.
        ImageClaims::Check(path, static_cast<std::uint64_t>(std::max(chosen.fWidth, 0)),
                           static_cast<std::uint64_t>(std::max(chosen.fHeight, 0)), 0, 0);
        if (loadData) {
            const std::int64_t claimed = ClaimedImageBytes(chosen);
            // The claim is held to the limit before decoding because it then sets how many bytes
            // the decoder may give.
            if (claimed > kPDFImageByteLimit) throw std::invalid_argument("PDF image is too large");
            // Decoding may give a little more than the samples (padding), never much more: a
            // small stream that inflates far past its claim stops here.
            const std::vector<char> data = DecodedStreamData(*chosen.fStream, std::size_t(claimed) + kPDFImageSlackBytes);
            chosen.fData.assign(data.begin(), data.end());
            // The real decoded length, which may fall short of the claim; ReadRow fills the
            // difference with zeros.
            chosen.fDataLength = static_cast<std::int64_t>(chosen.fData.size());
        }
        chosen.fStream = nullptr;  // the document closes here
        return chosen;
    });
}

std::string ReadFirstPageContent(const UTF8String& path) {
    if (!IsPdfName(path)) throw std::invalid_argument("File is not PDF");
    return WithPdfLibrary([&] {
        FirstPage first(path);
        PoDoFo::PdfObject* contents = first.page->GetContents();
        // A page without a content stream is no error: the empty string paints nothing, and
        // FindImageBounds falls back to the pixel size.
        if (!contents || !contents->HasStream()) return std::string();
        const std::vector<char> data = DecodedStreamData(*contents->GetStream(), kPDFContentByteLimit);
        return std::string(data.begin(), data.end());
    });
}

std::pair<double, double> FindImageBounds(const std::string& content, const ImageInfo& info) {
    // The answer when the content never paints the image under its resource name: one unit per
    // pixel.
    std::pair<double, double> result(info.fWidth, info.fHeight);
    // The run ends at the first painting of the image: the callback throws this, caught below.
    struct Found {};
    try {
        ExecuteForImageBounds(Tokenize(content), [&](Op op, const GraphicsState& state, const OperandStack& stack) {
            // The operator is on top, so the name is the second entry from the top. With nothing
            // below, the callback just returns and the run itself raises the StackViolation for
            // "Do".
            if (op != Op::Do || stack.size() < 2) return;
            const Operand& below = *stack[stack.size() - 2];
            if (below.Kind() != OperandKind::Name || below.Name() != info.fName) return;
            // PDF paints an image into the unit square, so for an upright image the matrix's two
            // scale elements are its size on the page. Starting from the identity, "200 0 0 100 50
            // 60 cm" gives 200 by 100. A mirrored image gives a negative value.
            result = {state.fCTM.Row(0).x, state.fCTM.Row(1).y};
            throw Found{};
        });
    } catch (const Found&) {
    }
    return result;
}

static ImageInfo DescribeOrLoad(const UTF8String& path, bool loadData) {
    if (!IsPdfName(path)) throw NotAPDF();
    ImageInfo info = FindFirstPageImage(path, loadData);
    // The bounds come second because they need the chosen image's name and pixel size. This loads
    // the document a second time, the first having been closed with FindFirstPageImage.
    info.fBounds = FindImageBounds(ReadFirstPageContent(path), info);
    return info;
}

ImageInfo DescribeImage(const UTF8String& path) { return DescribeOrLoad(path, false); }
ImageInfo LoadImage(const UTF8String& path) { return DescribeOrLoad(path, true); }

void InstallAsPlacedImageSource() {
    PlacedImageFiles::PdfSource source;
    source.describe = [](const UTF8String& path) {
        PlacedImageFiles::PdfImage image;
        ImageInfo info;
        try {
            info = DescribeImage(path);
        } catch (const NoImage&) {
            // A PDF without a usable image is a normal answer here, given by returning before
            // hasImage is set. Other errors, NotAPDF among them, still reach the caller.
            return image;
        }
        image.hasImage = true;
        // Negative sizes become 0 first, since casting -1 directly would give 4294967295.
        image.width = static_cast<std::uint32_t>(std::max(info.fWidth, 0));
        image.height = static_cast<std::uint32_t>(std::max(info.fHeight, 0));
        image.colorSpace = UTF8String(info.fColorSpace);
        image.bitsPerComponent = info.fBitsPerComponent;
        image.widthOnPage = info.fBounds.first;
        image.heightOnPage = info.fBounds.second;
        return image;
    };
    source.open = [](const UTF8String& path) {
        // Here NoImage is not caught: opening a file without an image fails with that exception.
        ImageInfo info = LoadImage(path);
        const std::uint32_t channels = ChannelsOf(info.fColorSpace);
        // Derived from the channel count instead of the name, so that the reader's colour space
        // and channel count cannot disagree.
        const LumRasterFormat::ColorSpace space = channels == 1   ? LumRasterFormat::kGrayscaleSpace
                                                  : channels == 4 ? LumRasterFormat::kCMYKSpace
                                                                  : LumRasterFormat::kRGBSpace;
        PlacedImageFiles::OpenImage opened;
        auto* reader = new PDFImageReader(std::move(info.fData), info.fDataLength, space,
                                          static_cast<std::uint32_t>(std::max(info.fWidth, 0)),
                                          static_cast<std::uint32_t>(std::max(info.fHeight, 0)), channels,
                                          info.fBitsPerComponent / 8 * 8);
        // The shared pointer takes ownership of the reader and, being built from its concrete
        // type, deletes it as that type.
        opened.reader = std::shared_ptr<LumRasterFormat::IImageReader>(reader);
        return opened;
    };
    PlacedImageFiles::InstallPdfSource(std::move(source));
}

namespace {

// A program with the controller places PDF files through this importer from the start.
const bool kPdfSourceInstalled = [] {
    // Runs while static objects are being initialised, in an order that C++ leaves open between
    // source files, so InstallPdfSource must not depend on another file's dynamically initialised
    // object. The constant is never read; it exists to make this call happen.
    InstallAsPlacedImageSource();
    return true;
}();

}  // namespace

}  // namespace PDFImport

}  // namespace PDFParser
