#pragma once

#include <tiffio.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "LumRasterFormat/FormatInterfaces.h"
#include "LumRasterFormat/IVirtualIO.h"

namespace LumRasterFormat {

// Reads stripped TIFF images through libtiff: grey (1, 8, 16 bits; WhiteIsZero inverted), RGB,
// 8-bit palette (delivered as 16-bit RGB), CMYK, YCbCr without subsampling and the three Lab
// kinds (samples as stored), contiguous or in separate planes, with one alpha sample: associated
// alpha as stored, unassociated alpha of grey, RGB and CMYK premultiplied on delivery. All the
// strip buffers a reader may need together stay within max(256 MiB, 16 x the stream size). A
// header whose pixels the stream cannot hold at the compression's best ratio, or beyond the pixel
// budget, is refused (ImageClaim.h).
class TIFFReader final : public ITIFFReader {
 public:
  // Null for anything but a classic TIFF whose rows this reader can deliver.
  static std::unique_ptr<TIFFReader> Open(IVirtualIO& stream);
  ~TIFFReader() override;

  const char* FormatName() override { return "TIFF"; }
  ColorSpace GetColorSpace() override { return fColorSpace; }
  std::uint32_t BitsPerChannel() override { return fDeliveredBits; }
  std::uint32_t Channels() override { return fChannels; }
  bool HasAlpha() override { return fHasAlpha; }
  void AcceptAlpha() override;
  std::uint32_t Width() override { return fWidth; }
  std::uint32_t Height() override { return fHeight; }
  // The file's rationals as libtiff reports them (single precision); false unless ResolutionUnit,
  // XResolution and YResolution are all present.
  bool Resolution(double& x, double& y, std::int32_t& unit) override;
  std::uint32_t RowBytes() override;
  // Decodes each strip once while rows are read in order; a strip that fails to decode fails
  // its rows and is tried again for the next row.
  bool ReadRow(void* buffer) override;
  bool CanSeekRow() override { return true; }
  void SeekRow(std::uint32_t row) override { fNextRow = row; }

 private:
  // One decoded strip of one plane, filled on demand.
  struct StripBuffer {
    std::int64_t strip = -1;   // strip held, -1 for none
    std::uint64_t valid = 0;   // bytes libtiff decoded into it
    std::vector<std::uint8_t> bytes;
  };

  static constexpr std::size_t kMaxPlanes = 5;

  TIFFReader() = default;
  bool ReadDescription(std::uint64_t streamSize);
  // The decoded strip s of plane p, or null when it cannot be decoded.
  const StripBuffer* Strip(std::uint32_t s, std::uint32_t plane);
  bool CopyRow(std::uint8_t* out, std::uint32_t strip, std::uint64_t offset);
  // A 1-bit grey row, each grey bit followed by its alpha bit once alpha is accepted, whether
  // the file keeps the samples side by side or in separate planes; further samples are skipped.
  bool CopyBitRow(std::uint8_t* out, std::uint32_t strip, std::uint64_t offset);

  IVirtualIO* fStream = nullptr;  // not owned; told of a claim the file cannot hold
  TIFF* fHandle = nullptr;
  std::uint32_t fNextRow = 0;
  std::uint32_t fWidth = 0;
  std::uint32_t fHeight = 0;
  std::uint32_t fRowsPerStrip = 0;
  std::uint32_t fStripsPerPlane = 0;
  std::uint16_t fPhotometric = 0;
  std::uint16_t fBitsPerSample = 0;
  std::uint16_t fSamplesPerPixel = 0;
  bool fContiguous = true;
  ColorSpace fColorSpace = kGrayscaleSpace;
  std::uint16_t fDeliveredBits = 0;
  std::uint16_t fChannels = 0;
  const std::uint16_t* fRedMap = nullptr;
  const std::uint16_t* fGreenMap = nullptr;
  const std::uint16_t* fBlueMap = nullptr;
  bool fHasAlpha = false;
  bool fPremultiply = false;  // the alpha is unassociated: colour samples are multiplied by it
  bool fAlphaAccepted = false;
  std::uint64_t fStripBytes = 0;       // libtiff's decoded size of one full strip of one plane
  std::uint64_t fStripRowBytes = 0;    // bytes of one row within a strip
  std::array<StripBuffer, kMaxPlanes> fStrips;
};

}  // namespace LumRasterFormat
