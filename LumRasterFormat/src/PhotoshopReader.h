#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "LumRasterFormat/FormatInterfaces.h"
#include "LumRasterFormat/IVirtualIO.h"

namespace LumRasterFormat {

// Reads the merged image of a Photoshop document (PSD, or PSB the large document format), raw or
// PackBits-compressed: bitmap (1 bit, delivered as grey with white = 1), grey, RGB, CMYK (0 =
// no ink) and Lab (samples as stored), 8 or 16 bits, with the first extra channel as alpha.
// Layers are not read.
class PhotoshopReader final : public IPhotoshopReader {
 public:
  // Null for anything that is not a readable PSD or PSB, and for a header claiming colour planes
  // the stream cannot hold, packed at PackBits' best, or beyond the pixel budget (ImageClaim.h).
  static std::unique_ptr<PhotoshopReader> Open(IVirtualIO& stream);

  const char* FormatName() override { return "Photoshop"; }
  ColorSpace GetColorSpace() override { return fColorSpace; }
  std::uint32_t BitsPerChannel() override { return fDepth; }
  std::uint32_t Channels() override { return fChannels; }
  bool HasAlpha() override { return fHasAlpha; }
  void AcceptAlpha() override;
  std::uint32_t Width() override { return fWidth; }
  std::uint32_t Height() override { return fHeight; }
  // From the resolution resource: pixels per inch, or per centimetre when the file's horizontal
  // display unit is centimetres.
  bool Resolution(double& x, double& y, std::int32_t& unit) override;
  std::uint32_t RowBytes() override;
  // With alpha accepted, colour samples come premultiplied by it.
  bool ReadRow(void* buffer) override;
  bool CanSeekRow() override { return true; }
  void SeekRow(std::uint32_t row) override { fNextRow = row; }

 private:
  // A read window of up to 1 MiB over the stream for one channel, whose rows lie far from the
  // other channels' rows.
  class ChannelReader {
   public:
    ChannelReader(IVirtualIO& stream, std::uint64_t streamSize)
        : fStream(&stream), fStreamSize(streamSize) {}
    // Reads n bytes at offset; false past the end of the stream or on a failed read.
    bool Read(std::uint64_t offset, std::uint8_t* out, std::uint64_t n);

   private:
    IVirtualIO* fStream;
    std::uint64_t fStreamSize;
    std::uint64_t fFirst = 0;
    std::uint64_t fEnd = 0;
    std::vector<std::uint8_t> fWindow;  // allocated on first use
  };

  explicit PhotoshopReader(IVirtualIO& stream) : fStream(stream) {}
  bool ReadStructure();
  bool ReadResources(std::uint64_t begin, std::uint64_t end);
  bool ReadPlaneRow(std::uint32_t channel, std::uint32_t row, std::uint8_t* out);
  bool ReadRowOrFail(std::uint8_t* out, std::uint32_t row);

  IVirtualIO& fStream;
  std::uint64_t fStreamSize = 0;
  std::uint32_t fNextRow = 0;
  bool fLargeDocument = false;
  std::uint32_t fWidth = 0;
  std::uint32_t fHeight = 0;
  std::uint32_t fFileChannels = 0;
  std::uint32_t fColorMode = 0;
  ColorSpace fColorSpace = kGrayscaleSpace;
  std::uint16_t fDepth = 0;
  std::uint16_t fChannels = 0;
  bool fHasAlpha = false;
  bool fAlphaAccepted = false;
  bool fCompressed = false;
  std::uint32_t fPlaneRowBytes = 0;
  bool fResolutionPresent = false;
  double fXResolution = 0;
  double fYResolution = 0;
  std::int32_t fResolutionUnit = kPixelsPerInch;
  std::vector<std::uint8_t> fCompressedRow;
  std::vector<std::uint8_t> fPlanes;
  std::uint64_t fDataStart = 0;
  std::vector<std::uint64_t> fRowOffsets;
  std::vector<std::uint32_t> fRowSizes;
  std::vector<ChannelReader> fChannelReaders;
};

}  // namespace LumRasterFormat
