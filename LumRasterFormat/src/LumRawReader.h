#pragma once

#include <cstdint>
#include <memory>

#include "LumRasterFormat/FormatInterfaces.h"
#include "LumRasterFormat/IVirtualIO.h"

namespace LumRasterFormat {

// Reads LumRaw files: uncompressed 8-bit RGB rows from north to south, either bare (a whole-world
// image of h rows of 2h pixels, 6*h*h bytes) or behind a 128-byte header, all zero (whole world)
// or "LumR" with big-endian bounds in degrees and the image size.
class LumRawReader final : public ILumRawReader {
 public:
  static constexpr std::uint64_t kHeaderBytes = 128;

  // Null when the stream's length fits no layout, the header is not valid, or the image is
  // beyond the pixel budget (ImageClaim.h).
  static std::unique_ptr<LumRawReader> Open(IVirtualIO& stream);

  const char* FormatName() override { return "LumRaw"; }
  ColorSpace GetColorSpace() override { return kRGBSpace; }
  std::uint32_t BitsPerChannel() override { return 8; }
  std::uint32_t Channels() override { return 3; }
  bool HasAlpha() override { return false; }
  void AcceptAlpha() override {}
  std::uint32_t Width() override { return fWidth; }
  std::uint32_t Height() override { return fHeight; }
  bool Resolution(double&, double&, std::int32_t&) override { return false; }
  std::uint32_t RowBytes() override { return 3 * fWidth; }
  // Seeks to the row itself, so rows may be read in any order.
  bool ReadRow(void* buffer) override;
  bool CanSeekRow() override { return true; }
  void SeekRow(std::uint32_t row) override { fNextRow = row; }

  bool HasHeader() override { return fHasHeader; }
  double West() override { return fWest; }
  double East() override { return fEast; }
  double North() override { return fNorth; }
  double South() override { return fSouth; }

 private:
  explicit LumRawReader(IVirtualIO& stream) : fStream(stream) {}

  IVirtualIO& fStream;
  std::uint32_t fNextRow = 0;
  std::uint32_t fWidth = 0;
  std::uint32_t fHeight = 0;
  bool fHasHeader = false;
  double fWest = -180.0;
  double fEast = 180.0;
  double fSouth = -90.0;
  double fNorth = 90.0;
};

}  // namespace LumRasterFormat
