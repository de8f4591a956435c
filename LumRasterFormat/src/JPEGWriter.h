#pragma once

#include <cstdint>

#include "JPEGError.h"
#include "LumRasterFormat/FormatInterfaces.h"
#include "LumRasterFormat/IVirtualIO.h"

namespace LumRasterFormat {

// Compresses 8-bit grey, RGB or YCbCr rows into a baseline JFIF file with libjpeg. Settings are
// accepted until the first row; the file is complete once the last row was written.
class JPEGWriter final : public IJPEGWriter {
 public:
  // Throws std::bad_alloc when libjpeg cannot set up its object.
  explicit JPEGWriter(IVirtualIO& stream);
  // Releases libjpeg's state; an unfinished file stays as far as it was written.
  ~JPEGWriter() override;

  const char* FormatName() override { return "JPEG"; }
  // 8 bits, no alpha, width and height 1 to 65,535, grey, RGB or YCrCb.
  bool SetFormat(ColorSpace space, std::uint32_t width, std::uint32_t height,
                 std::uint32_t bitsPerChannel, std::uint32_t channels, bool alpha) override;
  // Densities are rounded to whole numbers and clamped into 0..65,535.
  bool SetResolution(double x, double y, std::int32_t unit) override;
  bool WriteRow(const void* row) override;
  std::uint32_t RowBytes() override;
  // 0 to 100; without it libjpeg's default quality 75 applies.
  bool SetQuality(std::uint32_t quality) override;

 private:
  enum State : std::uint32_t { kNotSetUp = 0, kCreated, kFormatSet, kWriting, kFinished };

  bool Configurable() const { return !fBroken && (fState == kCreated || fState == kFormatSet); }

  State fState = kNotSetUp;
  jpeg_compress_struct fInfo{};
  JPEGError fError;
  bool fBroken = false;  // libjpeg raised an error; the file cannot be completed
  std::uint32_t fWidth = 0;
  std::uint32_t fHeight = 0;
  ColorSpace fColorSpace = kGrayscaleSpace;
  std::uint32_t fBitsPerChannel = 0;
  std::uint32_t fChannels = 0;
  std::uint32_t fRowsWritten = 0;
  bool fQualitySet = false;
  std::uint32_t fQuality = 75;
  bool fDensitySet = false;
  std::uint8_t fDensityUnit = 0;
  std::uint16_t fXDensity = 0;
  std::uint16_t fYDensity = 0;
};

}  // namespace LumRasterFormat
