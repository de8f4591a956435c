#pragma once

#include <cstdint>

#include "LumRasterFormat/ColorSpace.h"
#include "LumRasterFormat/IImageReaderWriterBase.h"

namespace LumRasterFormat {

// Delivers an image row by row, top to bottom. A row is pixel-interleaved (colour samples in the
// order of the colour space, then alpha once accepted); samples are 1 bit (grey only, leftmost
// pixel in the most significant bit, 1 = white), 8 bits, or 16 bits in native byte order. Rows
// carrying alpha hold colour samples premultiplied by it.
class IImageReader : public IImageReaderWriterBase {
 public:
  // "LumRaw", "JPEG", "Photoshop" or "TIFF".
  virtual const char* FormatName() = 0;
  virtual ColorSpace GetColorSpace() = 0;
  // 1, 8 or 16: the width of every delivered sample.
  virtual std::uint32_t BitsPerChannel() = 0;
  // Samples per delivered pixel: the colour space's channels, plus 1 after AcceptAlpha.
  virtual std::uint32_t Channels() = 0;
  // The image has one extra channel that can be delivered as alpha.
  virtual bool HasAlpha() = 0;
  // From now on deliver alpha as the last sample of each pixel; call before the first row.
  // Only the first call on an image with alpha has an effect.
  virtual void AcceptAlpha() = 0;
  virtual std::uint32_t Width() = 0;
  virtual std::uint32_t Height() = 0;
  // True with the pixel densities and unit (0 none, 1 per inch, 2 per centimetre) when the file
  // records a resolution; false with the outputs untouched otherwise.
  virtual bool Resolution(double& x, double& y, std::int32_t& unit) = 0;
  // (Width * Channels * BitsPerChannel + 7) / 8.
  virtual std::uint32_t RowBytes() = 0;
  // Delivers the next row into a buffer of RowBytes bytes and advances the row counter, also on
  // failure. False for a row at or beyond Height and for a row that cannot be read.
  virtual bool ReadRow(void* buffer) = 0;
  // Whether SeekRow works.
  virtual bool CanSeekRow() = 0;
  // Makes the given row the next one ReadRow delivers; an out-of-range row makes it fail.
  virtual void SeekRow(std::uint32_t row) = 0;
};

}  // namespace LumRasterFormat
