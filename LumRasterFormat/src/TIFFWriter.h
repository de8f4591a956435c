#pragma once

#include <tiffio.h>

#include <cstdint>
#include <vector>

#include "LumRasterFormat/FormatInterfaces.h"
#include "LumRasterFormat/IVirtualIO.h"

namespace LumRasterFormat {

// Writes one image as a classic TIFF in the machine's byte order, in strips of about 256 KiB,
// uncompressed or with LZW or Deflate (with the horizontal predictor for single-channel 8- and
// 16-bit images). Alpha is written as associated alpha.
class TIFFWriter final : public ITIFFWriter {
 public:
  // Opens the stream and writes the TIFF header at once; a stream that refuses it leaves the
  // writer failed, refusing every operation.
  explicit TIFFWriter(IVirtualIO& stream);
  // Closes an unfinished file with a directory of the strips written so far.
  ~TIFFWriter() override;

  const char* FormatName() override { return "TIFF"; }
  // Grey 1, 8 or 16 bits; RGB, CMYK, YCrCb and the Lab kinds 8 or 16; not YCCK; no empty image.
  bool SetFormat(ColorSpace space, std::uint32_t width, std::uint32_t height,
                 std::uint32_t bitsPerChannel, std::uint32_t channels, bool alpha) override;
  bool SetResolution(double x, double y, std::int32_t unit) override;
  bool WriteRow(const void* row) override;
  std::uint32_t RowBytes() override;
  bool SetCompression(std::int32_t kind) override;
  // Each strip compressed alone, so that its bytes are the ones WriteRow would have stored:
  // LZW without the predictor by our own coder, the others through a TIFF of its own in memory
  // with the file's tags.
  std::uint32_t StripRows() override;
  bool EncodeStrip(const void* rows, std::uint32_t rowCount, std::vector<std::uint8_t>& strip) override;
  bool WriteEncodedStrip(const std::vector<std::uint8_t>& strip, std::uint32_t rowCount) override;

  // Rows gathered per strip for rows of the given size: 256 KiB of rows, at least one.
  static std::uint16_t RowsPerStripFor(std::uint32_t rowBytes);

 private:
  enum class State { kFailed, kOpened, kFormatSet, kWriting, kFinished };

  bool BeginWriting();
  // The tags that decide how a strip is stored, on `tif`, for an image `height` rows high.
  bool SetLayoutTags(TIFF* tif, std::uint32_t height) const;
  // The compression and predictor tags.
  bool SetCompressionTags(TIFF* tif) const;
  // Whether rows are differenced before they are compressed.
  bool UsesPredictor() const;
  // Past the last row: the file is closed (its directory written).
  bool Finish(std::uint32_t lastRow);

  State fState = State::kFailed;
  TIFF* fHandle = nullptr;
  std::uint32_t fRowsWritten = 0;
  std::uint32_t fWidth = 0;
  std::uint32_t fHeight = 0;
  ColorSpace fColorSpace = kGrayscaleSpace;
  std::uint16_t fPhotometric = 0;
  std::uint16_t fBitsPerChannel = 0;
  std::uint16_t fChannels = 0;
  bool fAlpha = false;
  std::uint16_t fCompression = COMPRESSION_NONE;
  std::uint16_t fRowsPerStrip = 0;
  std::vector<std::uint8_t> fStrip;
};

}  // namespace LumRasterFormat
