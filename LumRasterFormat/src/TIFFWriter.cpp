#include "TIFFWriter.h"

#include <cstring>

#include "LumRasterFormat/LumRasterFormat.h"
#include "RowMath.h"
#include "TIFFStream.h"

namespace LumRasterFormat {

namespace {

bool PhotometricOf(ColorSpace space, std::uint16_t& photometric) {
  switch (space) {
    case kGrayscaleSpace: photometric = PHOTOMETRIC_MINISBLACK; return true;
    case kRGBSpace: photometric = PHOTOMETRIC_RGB; return true;
    case kCMYKSpace: photometric = PHOTOMETRIC_SEPARATED; return true;
    case kYCrCbSpace: photometric = PHOTOMETRIC_YCBCR; return true;
    case kCIELABSpace: photometric = PHOTOMETRIC_CIELAB; return true;
    case kICCLABSpace: photometric = PHOTOMETRIC_ICCLAB; return true;
    case kITULABSpace: photometric = PHOTOMETRIC_ITULAB; return true;
    default: return false;
  }
}

constexpr std::uint32_t kStripTargetBytes = 0x40000;

}  // namespace

TIFFWriter::TIFFWriter(IVirtualIO& stream) {
  fHandle = OpenTIFFStream(stream, "wm");
  if (fHandle != nullptr) fState = State::kOpened;
}

TIFFWriter::~TIFFWriter() {
  if (fHandle != nullptr) TIFFClose(fHandle);
}

std::uint16_t TIFFWriter::RowsPerStripFor(std::uint32_t rowBytes) {
  const auto rows = static_cast<std::uint16_t>(kStripTargetBytes / rowBytes);
  return rows == 0 ? 1 : rows;
}

std::uint32_t TIFFWriter::RowBytes() { return RowBytes32(fWidth, fChannels, fBitsPerChannel); }

bool TIFFWriter::SetFormat(ColorSpace space, std::uint32_t width, std::uint32_t height,
                           std::uint32_t bitsPerChannel, std::uint32_t channels, bool alpha) {
  if (fState != State::kOpened) return false;
  const bool bitsOk = bitsPerChannel == 8 || bitsPerChannel == 16 ||
                      (bitsPerChannel == 1 && space == kGrayscaleSpace);
  std::uint16_t photometric = 0;
  if (!bitsOk || channels != ColorSpaceChannels(space) + (alpha ? 1 : 0) ||
      !PhotometricOf(space, photometric)) {
    return false;
  }
  // An empty image has no strips, and rows must fit the 32-bit row size.
  if (width == 0 || height == 0 || !FitsRowBytes(width, channels, bitsPerChannel)) return false;
  fWidth = width;
  fHeight = height;
  fColorSpace = space;
  fBitsPerChannel = static_cast<std::uint16_t>(bitsPerChannel);
  fChannels = static_cast<std::uint16_t>(channels);
  fAlpha = alpha;

  TIFF* const tif = fHandle;
  if (!TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width) ||
      !TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height) ||
      !TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric) ||
      !TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, fBitsPerChannel) ||
      !TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, fChannels) ||
      !TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)) {
    return false;
  }
  // Rows come with full chroma; without the tag a YCbCr file would claim 2x2 subsampling.
  if (space == kYCrCbSpace && !TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 1, 1)) return false;
  if (alpha) {
    const std::uint16_t associated = EXTRASAMPLE_ASSOCALPHA;
    if (!TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &associated)) return false;
  }
  fRowsPerStrip = RowsPerStripFor(RowBytes());
  if (!TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t{fRowsPerStrip})) return false;
  try {
    fStrip.assign(std::size_t{fRowsPerStrip} * RowBytes(), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  fState = State::kFormatSet;
  return true;
}

bool TIFFWriter::SetResolution(double x, double y, std::int32_t unit) {
  if (fState != State::kOpened && fState != State::kFormatSet) return false;
  std::uint16_t fileUnit = 0;
  switch (unit) {
    case kNoUnit: fileUnit = RESUNIT_NONE; break;
    case kPixelsPerInch: fileUnit = RESUNIT_INCH; break;
    case kPixelsPerCentimetre: fileUnit = RESUNIT_CENTIMETER; break;
    default: return false;
  }
  // libtiff keeps resolutions as single-precision values of rationals.
  return TIFFSetField(fHandle, TIFFTAG_RESOLUTIONUNIT, fileUnit) &&
         TIFFSetField(fHandle, TIFFTAG_XRESOLUTION, static_cast<double>(static_cast<float>(x))) &&
         TIFFSetField(fHandle, TIFFTAG_YRESOLUTION, static_cast<double>(static_cast<float>(y)));
}

bool TIFFWriter::SetCompression(std::int32_t kind) {
  if (fState != State::kOpened && fState != State::kFormatSet) return false;
  switch (kind) {
    case 0: fCompression = COMPRESSION_NONE; return true;
    case 1: fCompression = COMPRESSION_LZW; return true;
    case 2: fCompression = COMPRESSION_DEFLATE; return true;
    default: return false;
  }
}

bool TIFFWriter::BeginWriting() {
  if (!TIFFSetField(fHandle, TIFFTAG_COMPRESSION, fCompression)) return false;
  // Differencing pays off on single-channel images; bilevel data has nothing to difference.
  const bool predictor =
      fCompression != COMPRESSION_NONE && fBitsPerChannel != 1 && fChannels == 1;
  if (predictor && !TIFFSetField(fHandle, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL)) return false;
  fState = State::kWriting;
  fRowsWritten = 0;
  return true;
}

bool TIFFWriter::WriteRow(const void* row) {
  if (fState == State::kFormatSet && !BeginWriting()) return false;
  if (fState != State::kWriting) return false;

  const std::uint32_t rowBytes = RowBytes();
  const std::uint32_t n = fRowsWritten++;
  const std::uint32_t inStrip = n % fRowsPerStrip;
  std::memcpy(fStrip.data() + std::size_t{inStrip} * rowBytes, row, rowBytes);

  bool ok = true;
  if (inStrip == fRowsPerStrip - 1u || n >= fHeight - 1) {
    const tmsize_t bytes = static_cast<tmsize_t>(inStrip + 1) * rowBytes;
    ok = TIFFWriteEncodedStrip(fHandle, n / fRowsPerStrip, fStrip.data(), bytes) == bytes;
  }
  if (n >= fHeight - 1) {
    TIFFClose(fHandle);
    fHandle = nullptr;
    fState = State::kFinished;
  }
  return ok;
}

}  // namespace LumRasterFormat
