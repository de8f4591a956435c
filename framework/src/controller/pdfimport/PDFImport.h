#pragma once
// Places the image of a PDF file's first page: finds the image XObjects that the first page's
// resources list, takes the first, measures the size at which the page's content paints it, and
// on request decodes its samples. Every call loads the file afresh and closes it before
// returning; nothing is cached. Errors: std::invalid_argument and the PDFParser errors below, and
// PDFParser::LibraryError for whatever PoDoFo cannot read or decode.

#include "controller/pdfimport/PDFObjectWalk.h"
#include "runtime/encoding/UTFString.h"

#include "LumRasterFormat/IImageReader.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace PDFParser {

// "Not a PDF": the file's name does not end in ".pdf" (any letter case).
class NotAPDF : public std::invalid_argument {
public:
    NotAPDF() : std::invalid_argument("Not a PDF") {}
};

// "No image": the first page lists no image this import can use.
class NoImage : public std::invalid_argument {
public:
    NoImage() : std::invalid_argument("No image") {}
};

// A file PoDoFo cannot read, or a stream it cannot decode: "PDF file cannot be read: " and
// PoDoFo's name for the error.
class LibraryError : public std::runtime_error {
public:
    explicit LibraryError(const std::string& detail) : std::runtime_error("PDF file cannot be read: " + detail) {}
};

// An image whose samples could take more bytes than this (width x height x 4 components x bits)
// raises std::invalid_argument "PDF image is too large" before anything is decoded; a stream that
// decodes to more than that claim and 4 KiB raises the stream limit's error.
inline constexpr std::int64_t kPDFImageByteLimit = std::int64_t(256) << 20;
// A first-page content stream that decodes to more raises the stream limit's error.
inline constexpr std::size_t kPDFContentByteLimit = std::size_t(64) << 20;

// One image XObject of the first page.
struct ImageInfo {
    std::string fName;                // its key in the XObject dictionary
    std::uint64_t fSelectionKey = 0;  // ChooseImage keeps the largest; 0 for every image found
    std::int32_t fHeight = 0;         // samples
    std::int32_t fWidth = 0;          // samples
    std::string fSpareName;
    std::string fColorSpace;          // the name as written: "DeviceRGB", "DeviceGray", "DeviceCMYK", ...
    std::pair<double, double> fBounds{0, 0};  // width and height as painted, in points (negative: mirrored)
    std::uint8_t fBitsPerComponent = 0;
    std::uint8_t fReserved1 = 0;
    std::uint8_t fReserved2 = 0;
    std::vector<std::uint8_t> fData;  // decoded samples, rows top first, no padding; empty until loaded
    std::int64_t fDataLength = 0;
    const PoDoFo::PdfStream* fStream = nullptr;  // valid only while the walk's document is open
};

// Collects the qualifying images of the one dictionary it is shown (a page's resources), in key
// order: an "XObject" entry's streams whose dictionaries hold integer "BitsPerComponent", "Height"
// and "Width" and the names "ColorSpace" and "Subtype" = "Image", all given directly, and no
// "Type" or the name "XObject". It never asks the walk to descend.
class FindImagesPDFTypeHandler final : public EPDFTypeHandler {
public:
    explicit FindImagesPDFTypeHandler(const PoDoFo::PdfVecObjects& objects) : fObjects(objects) {}
    bool OnDictionaryBegin(const PoDoFo::PdfObject& dictionary,
                           const std::vector<std::pair<std::string, PDFDataType>>& keys) override;
    std::vector<ImageInfo>& Images() { return fImages; }

private:
    const PoDoFo::PdfVecObjects& fObjects;
    std::vector<ImageInfo> fImages;
};

// Raster image reader over decoded samples; 72 pixels per inch, never alpha. A row the data does
// not hold completely is delivered with its missing bytes zero.
class PDFImageReader final : public LumRasterFormat::IImageReader {
public:
    PDFImageReader(std::vector<std::uint8_t>&& data, std::int64_t dataLength, LumRasterFormat::ColorSpace colorSpace,
                   std::uint32_t width, std::uint32_t height, std::uint32_t channels, std::uint32_t bitsPerChannel);
    const char* FormatName() override { return "PDF"; }
    LumRasterFormat::ColorSpace GetColorSpace() override { return fColorSpace; }
    std::uint32_t BitsPerChannel() override { return fBitsPerChannel; }
    std::uint32_t Channels() override;
    bool HasAlpha() override { return false; }
    void AcceptAlpha() override;
    std::uint32_t Width() override { return fWidth; }
    std::uint32_t Height() override { return fHeight; }
    bool Resolution(double& x, double& y, std::int32_t& unit) override;
    std::uint32_t RowBytes() override;
    bool ReadRow(void* buffer) override;
    bool CanSeekRow() override { return true; }
    void SeekRow(std::uint32_t row) override;

private:
    std::vector<std::uint8_t> fData;
    std::int64_t fDataLength;
    LumRasterFormat::ColorSpace fColorSpace;
    std::uint32_t fWidth;
    std::uint32_t fHeight;
    std::uint32_t fChannels;
    std::uint32_t fBitsPerChannel;
    std::uint32_t fRow = 0;
    bool fAcceptAlpha = false;
};

namespace PDFImport {

// The first-page image without its samples, its bounds measured. NotAPDF, NoImage, and the errors
// of the steps below.
ImageInfo DescribeImage(const UTF8String& path);
// The same with the decoded samples in fData.
ImageInfo LoadImage(const UTF8String& path);
// The chosen image with fBounds (0, 0); decoded samples when `loadData`. std::invalid_argument
// "PDF file has no content" without pages; NoImage; ImageClaims' refusal naming the file for an
// image of more pixels than an image may have; "PDF image is too large".
ImageInfo FindFirstPageImage(const UTF8String& path, bool loadData);
// The first page's decoded content stream; empty for contents that are no single stream (an
// array of streams among them). std::invalid_argument "File is not PDF", "PDF file has no content".
std::string ReadFirstPageContent(const UTF8String& path);
// The CTM's a and d where the content paints `info` by name ("Do" of /fName); the sample size
// when it never does. The tokeniser's and the interpreter's errors pass on.
std::pair<double, double> FindImageBounds(const std::string& content, const ImageInfo& info);
// Moves out the element of largest fSelectionKey, the first of equals; std::invalid_argument "You
// were not supposed to provide an empty list of ImageInfos" for an empty list.
ImageInfo ChooseImage(std::vector<ImageInfo>& images);

// Samples per pixel of a colour-space name: 1 for "DeviceGray" and "CalGray", 4 for
// "DeviceCMYK", 3 for every other.
std::uint32_t ChannelsOf(const std::string& colorSpace);

// Makes this importer the placed images' source of PDF images.
void InstallAsPlacedImageSource();

}  // namespace PDFImport

}  // namespace PDFParser
