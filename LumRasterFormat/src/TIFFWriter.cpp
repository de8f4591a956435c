/*
 * Gathers image rows into strips and has libtiff store them as a TIFF on the caller's stream.
 * fState sets the order of calls: SetFormat fixes the layout, resolution and compression may
 * change until the first row or encoded strip, and the last row closes the file. Pixels arrive
 * through WriteRow, which fills fStrip, or as strips made by EncodeStrip and stored by
 * WriteEncodedStrip; both ways advance fRowsWritten. The tag methods take a handle so that
 * EncodeStrip can give its file in memory the same layout and compression.
 */
#include "TIFFWriter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "LumRasterFormat/LumRasterFormat.h"
#include "LZWEncoder.h"
#include "RowMath.h"
#include "TIFFStream.h"

namespace LumRasterFormat {

namespace {

// False, with photometric left alone, for a colour space outside the list; SetFormat then refuses
// the image.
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

// 262144 bytes, a target and not a limit: a single row longer than this still makes a strip of its
// own.
constexpr std::uint32_t kStripTargetBytes = 0x40000;

}  // namespace

// When the open fails, fState keeps its initial kFailed, which the state tests of the other
// methods turn into refusals.
TIFFWriter::TIFFWriter(IVirtualIO& stream) {
  fHandle = OpenTIFFStream(stream, "wm");
  if (fHandle != nullptr) fState = State::kOpened;
}

// The handle is still set only if Finish has not closed it. TIFFClose writes to the stream here,
// so the stream must outlive the writer.
TIFFWriter::~TIFFWriter() {
  if (fHandle != nullptr) TIFFClose(fHandle);
}

std::uint16_t TIFFWriter::RowsPerStripFor(std::uint32_t rowBytes) {
  // Rows of 3000 bytes give 262144 / 3000 = 87 rows; a row of 300000 bytes gives 0, which is
  // raised to 1 below.
  const auto rows = static_cast<std::uint16_t>(kStripTargetBytes / rowBytes);
  return rows == 0 ? 1 : rows;
}

std::uint32_t TIFFWriter::RowBytes() { return RowBytes32(fWidth, fChannels, fBitsPerChannel); }

bool TIFFWriter::SetFormat(ColorSpace space, std::uint32_t width, std::uint32_t height,
                           std::uint32_t bitsPerChannel, std::uint32_t channels, bool alpha) {
  // A format can be set once: success moves the state on, while a refusal leaves it at kOpened.
  if (fState != State::kOpened) return false;
  const bool bitsOk = bitsPerChannel == 8 || bitsPerChannel == 16 ||
                      (bitsPerChannel == 1 && space == kGrayscaleSpace);
  std::uint16_t photometric = 0;
  // The channel count includes alpha, so RGB with alpha must come as 4 channels.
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

  fPhotometric = photometric;
  fRowsPerStrip = RowsPerStripFor(RowBytes());
  if (!SetLayoutTags(fHandle, height)) return false;
  // Room for one full strip, which WriteRow fills row by row. The state advances only after this
  // succeeds, so no row is accepted without a buffer.
  try {
    fStrip.assign(std::size_t{fRowsPerStrip} * RowBytes(), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  fState = State::kFormatSet;
  return true;
}

// The height is a parameter because EncodeStrip describes a file holding just one strip's rows,
// whereas SetFormat passes the height of the whole image.
bool TIFFWriter::SetLayoutTags(TIFF* tif, std::uint32_t height) const {
  if (!TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, fWidth) ||
      !TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height) ||
      !TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, fPhotometric) ||
      !TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, fBitsPerChannel) ||
      !TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, fChannels) ||
      !TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)) {
    return false;
  }
  // Rows come with full chroma; without the tag a YCbCr file would claim 2x2 subsampling.
  if (fColorSpace == kYCrCbSpace && !TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 1, 1)) return false;
  // The samples per pixel are already set at this point; libtiff checks the number of extra
  // samples against them.
  if (fAlpha) {
    const std::uint16_t associated = EXTRASAMPLE_ASSOCALPHA;
    if (!TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &associated)) return false;
  }
  // Widened because libtiff takes this variadic argument as a 32-bit value.
  return TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t{fRowsPerStrip}) != 0;
}

bool TIFFWriter::SetCompressionTags(TIFF* tif) const {
  // Compression goes first: the predictor tag belongs to the codec, and libtiff knows it only once
  // an LZW or Deflate codec is chosen.
  if (!TIFFSetField(tif, TIFFTAG_COMPRESSION, fCompression)) return false;
  return !UsesPredictor() || TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
}

// Alpha counts as a channel, so grey with alpha is stored without differencing. EncodeStrip also
// asks this to decide whether its own LZW coder can be used.
bool TIFFWriter::UsesPredictor() const {
  // Differencing pays off on single-channel images; bilevel data has nothing to difference.
  return fCompression != COMPRESSION_NONE && fBitsPerChannel != 1 && fChannels == 1;
}

// Accepted before or after SetFormat, but not once rows are being written. The tags go straight to
// the file's handle; strips made in memory do not need them.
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

// Only remembers the choice; BeginWriting puts it into the file. An unknown kind is refused and
// keeps the previous choice.
bool TIFFWriter::SetCompression(std::int32_t kind) {
  if (fState != State::kOpened && fState != State::kFormatSet) return false;
  switch (kind) {
    case 0: fCompression = COMPRESSION_NONE; return true;
    case 1: fCompression = COMPRESSION_LZW; return true;
    case 2: fCompression = COMPRESSION_DEFLATE; return true;
    default: return false;
  }
}

// Runs at the first row or encoded strip, because SetCompression may still change its mind until
// then. If the tags are refused, the state stays at kFormatSet and the next row tries again.
bool TIFFWriter::BeginWriting() {
  if (!SetCompressionTags(fHandle)) return false;
  fState = State::kWriting;
  fRowsWritten = 0;
  return true;
}

bool TIFFWriter::Finish(std::uint32_t lastRow) {
  // lastRow is a zero-based index, and SetFormat has ruled out a height of 0, so the subtraction
  // cannot wrap.
  if (lastRow < fHeight - 1) return true;
  TIFFClose(fHandle);
  // Cleared so that the destructor does not close the handle a second time.
  fHandle = nullptr;
  fState = State::kFinished;
  return true;
}

bool TIFFWriter::WriteRow(const void* row) {
  if (fState == State::kFormatSet && !BeginWriting()) return false;
  if (fState != State::kWriting) return false;

  const std::uint32_t rowBytes = RowBytes();
  // Counted before the strip is stored, so a strip that fails is reported by the row that
  // completed it and is not tried again.
  const std::uint32_t n = fRowsWritten++;
  const std::uint32_t inStrip = n % fRowsPerStrip;
  std::memcpy(fStrip.data() + std::size_t{inStrip} * rowBytes, row, rowBytes);

  bool ok = true;
  // A strip is stored when it is full or the image ends. With 87 rows per strip and a height of
  // 100, row 86 stores strip 0 with 87 rows, and row 99 stores strip 1 with inStrip + 1 = 13 rows.
  if (inStrip == fRowsPerStrip - 1u || n >= fHeight - 1) {
    const tmsize_t bytes = static_cast<tmsize_t>(inStrip + 1) * rowBytes;
    ok = TIFFWriteEncodedStrip(fHandle, n / fRowsPerStrip, fStrip.data(), bytes) == bytes;
  }
  Finish(n);
  return ok;
}

// Zero means strips cannot be encoded in the present state; EncodeStrip relies on this as its own
// state test.
std::uint32_t TIFFWriter::StripRows() {
  return fState == State::kFormatSet || fState == State::kWriting ? fRowsPerStrip : 0;
}

namespace {

// A growing file in memory for libtiff.
struct MemoryFile {
  std::vector<std::uint8_t> bytes;
  std::uint64_t position = 0;
};

MemoryFile& FileOf(thandle_t handle) { return *static_cast<MemoryFile*>(handle); }

tmsize_t MemoryRead(thandle_t handle, void* buffer, tmsize_t size) {
  MemoryFile& f = FileOf(handle);
  // The position may lie past the end after a seek; testing it first keeps the subtraction below
  // from wrapping.
  if (size <= 0 || f.position >= f.bytes.size()) return 0;
  const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), f.bytes.size() - f.position);
  std::memcpy(buffer, f.bytes.data() + f.position, n);
  f.position += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t MemoryWrite(thandle_t handle, void* buffer, tmsize_t size) {
  MemoryFile& f = FileOf(handle);
  if (size <= 0) return 0;
  try {
    // Grows only when the write passes the end, so libtiff can go back and overwrite earlier
    // bytes. A gap left by a seek beyond the end is filled with zeros.
    if (f.position + static_cast<std::uint64_t>(size) > f.bytes.size()) f.bytes.resize(f.position + size);
  } catch (const std::bad_alloc&) {
    // Reports nothing written, which libtiff sees as a failed write; the exception must not pass
    // through its C code.
    return 0;
  }
  std::memcpy(f.bytes.data() + f.position, buffer, static_cast<std::size_t>(size));
  f.position += static_cast<std::uint64_t>(size);
  return size;
}

toff_t MemorySeek(thandle_t handle, toff_t offset, int whence) {
  MemoryFile& f = FileOf(handle);
  const std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.position : f.bytes.size();
  // Unsigned arithmetic wraps, so a negative offset converted to toff_t still moves backwards from
  // the base.
  f.position = base + offset;
  return f.position;
}

int MemoryClose(thandle_t) { return 0; }
toff_t MemorySize(thandle_t handle) { return FileOf(handle).bytes.size(); }
int MemoryMap(thandle_t, void**, toff_t*) { return 0; }
void MemoryUnmap(thandle_t, void*, toff_t) {}

}  // namespace

// Reads the writer's settings but changes no member and leaves fHandle alone. The compression must
// be settled before the first strip is encoded: SetCompression is still accepted in kFormatSet,
// and a later change would make the file's tag disagree with the strip's bytes.
bool TIFFWriter::EncodeStrip(const void* rows, std::uint32_t rowCount, std::vector<std::uint8_t>& strip) {
  strip.clear();
  if (StripRows() == 0 || rowCount == 0 || rowCount > fRowsPerStrip) return false;
  const std::size_t size = std::size_t{rowCount} * RowBytes();
  // An uncompressed strip is its rows as they are: the strip's file would be in the host's byte
  // order, as the image's own file is, so libtiff would swap nothing. Made through a file of its
  // own, every strip cost libtiff's set-up, a growing buffer and three copies of each byte.
  if (fCompression == COMPRESSION_NONE) {
    try {
      const auto* const bytes = static_cast<const std::uint8_t*>(rows);
      strip.assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
      strip.clear();
      return false;
    }
    return true;
  }
  // LZW of rows as they are, by our own coder: the same bytes as libtiff's, in less time.
  if (fCompression == COMPRESSION_LZW && !UsesPredictor()) {
    try {
      EncodeLZWStrip(static_cast<const std::uint8_t*>(rows), size, strip);
    } catch (const std::bad_alloc&) {
      strip.clear();
      return false;
    }
    return true;
  }
  // Deflate, and LZW with the predictor, are what remains for libtiff to encode.
  MemoryFile file;
  TIFF* const tif = TIFFClientOpen("strip", "wm", &file, MemoryRead, MemoryWrite, MemorySeek, MemoryClose,
                                   MemorySize, MemoryMap, MemoryUnmap);
  if (tif == nullptr) return false;
  const auto bytes = static_cast<tmsize_t>(size);
  // Strip 0 of a file of its own rows: compression starts afresh at every strip.
  bool ok = SetLayoutTags(tif, rowCount) && SetCompressionTags(tif) &&
            TIFFWriteEncodedStrip(tif, 0, const_cast<void*>(rows), bytes) == bytes;
  if (ok) {
    // The file in memory also holds a TIFF header, so the compressed bytes are found through
    // libtiff's record of strip 0. The range is checked against the buffer before it is copied.
    const std::uint64_t offset = TIFFGetStrileOffset(tif, 0), count = TIFFGetStrileByteCount(tif, 0);
    ok = offset + count <= file.bytes.size();
    if (ok) strip.assign(file.bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                         file.bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
  }
  // Nothing more is written: the strip is all that was wanted of it.
  TIFFCleanup(tif);
  if (!ok) strip.clear();
  return ok;
}

bool TIFFWriter::WriteEncodedStrip(const std::vector<std::uint8_t>& strip, std::uint32_t rowCount) {
  if (fState == State::kFormatSet && !BeginWriting()) return false;
  // The strip must start on a strip boundary, so it cannot follow a partly gathered WriteRow
  // strip, and it must be full unless it ends the image. With 87 rows per strip and a height of
  // 100, the accepted counts are 87 and then 13. In kWriting fRowsWritten is below fHeight, so the
  // differences do not wrap.
  if (fState != State::kWriting || rowCount == 0 || rowCount > fRowsPerStrip ||
      fRowsWritten % fRowsPerStrip != 0 || rowCount > fHeight - fRowsWritten ||
      (rowCount != fRowsPerStrip && rowCount != fHeight - fRowsWritten)) {
    return false;
  }
  const std::uint32_t first = fRowsWritten;
  fRowsWritten += rowCount;
  const auto bytes = static_cast<tmsize_t>(strip.size());
  // The raw call stores the bytes as they are, since EncodeStrip has already compressed them; the
  // encoding call would compress them again.
  const bool ok = TIFFWriteRawStrip(fHandle, first / fRowsPerStrip, const_cast<std::uint8_t*>(strip.data()), bytes) == bytes;
  Finish(fRowsWritten - 1);
  return ok;
}

}  // namespace LumRasterFormat
