#pragma once

#include <cstdint>
#include <vector>

#include "LumRasterFormat/ColorSpace.h"
#include "LumRasterFormat/IImageReaderWriterBase.h"

namespace LumRasterFormat {

// Takes an image row by row, top to bottom, in the row layout of IImageReader. Calling order:
// the format's own settings and SetResolution (any order, before the first row), SetFormat,
// then WriteRow once per row. The file is complete after the last row.
class IImageWriter : public IImageReaderWriterBase {
 public:
  // "JPEG", "Photoshop" or "TIFF".
  virtual const char* FormatName() = 0;
  // Fixes the attributes; channels counts alpha. False when the format cannot store the
  // combination, for an empty image, or when the writer is past this step.
  virtual bool SetFormat(ColorSpace space, std::uint32_t width, std::uint32_t height,
                         std::uint32_t bitsPerChannel, std::uint32_t channels, bool alpha) = 0;
  // Records the resolution (unit 0 none, 1 per inch, 2 per centimetre); false for a unit the
  // format cannot store or once writing has begun.
  virtual bool SetResolution(double x, double y, std::int32_t unit) = 0;
  // Appends the next row of RowBytes bytes; false when it could not be written or all rows are in.
  virtual bool WriteRow(const void* row) = 0;
  // (width * channels * bits per channel + 7) / 8 of the attributes given to SetFormat.
  virtual std::uint32_t RowBytes() = 0;

  // Strips compressed by the caller, on as many threads as it likes, for formats whose strips
  // are compressed independently; a writer takes rows either this way or through WriteRow.
  // The rows of a strip once the format is set; 0 when the format has no such strips.
  virtual std::uint32_t StripRows() { return 0; }
  // `rowCount` rows (StripRows, fewer only for the image's last strip) compressed as the file
  // stores a strip; callable on several threads at once between SetFormat and the last strip.
  // False (and `strip` cleared) when the rows cannot be compressed.
  virtual bool EncodeStrip(const void* rows, std::uint32_t rowCount, std::vector<std::uint8_t>& strip) {
    (void)rows, (void)rowCount;
    strip.clear();
    return false;
  }
  // Appends the next strip, `rowCount` rows as EncodeStrip made them; the file is complete after
  // the last. False when it could not be written or all rows are in.
  virtual bool WriteEncodedStrip(const std::vector<std::uint8_t>& strip, std::uint32_t rowCount) {
    (void)strip, (void)rowCount;
    return false;
  }
};

}  // namespace LumRasterFormat
