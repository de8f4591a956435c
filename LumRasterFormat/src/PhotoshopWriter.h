#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "LumRasterFormat/FormatInterfaces.h"
#include "LumRasterFormat/IVirtualIO.h"

namespace LumRasterFormat {

// Writes an uncompressed Photoshop large document (PSB) row by row. Rows with alpha come
// premultiplied and are stored straight; the alpha channel is named "Transparency", and an RGB,
// Lab or grey image with alpha also gets one layer holding the same pixels. Channel-major data
// is produced from interleaved rows by buffering about 1 MiB per channel and writing runs.
class PhotoshopWriter final : public IPhotoshopWriter {
 public:
  // Touches no stream.
  explicit PhotoshopWriter(IVirtualIO& stream) : fStream(stream) {}

  const char* FormatName() override { return "Photoshop"; }
  // Grey 1 bit (as a bitmap, no alpha) or 8/16 bits; RGB, CMYK and CIELAB 8/16 bits; alpha as
  // one extra channel; no empty image. Accepted once.
  bool SetFormat(ColorSpace space, std::uint32_t width, std::uint32_t height,
                 std::uint32_t bitsPerChannel, std::uint32_t channels, bool alpha) override;
  // Units 1 (per inch) and 2 (per centimetre, stored as per inch with centimetres for display).
  bool SetResolution(double x, double y, std::int32_t unit) override;
  bool WriteRow(const void* row) override;
  std::uint32_t RowBytes() override;

 private:
  enum State : std::uint32_t { kCreated = 1, kFormatSet = 2, kWriting = 3 };

  struct ChannelWriter {
    std::uint64_t mergedOffset = 0;
    std::uint64_t layerOffset = 0;  // 0 when the channel has no layer copy
    std::uint32_t capacityRows = 0;
    std::uint32_t heldRows = 0;
    std::vector<std::uint8_t> rows;
  };

  // Moves to offset, first appending zeros when the stream ends before it.
  bool SeekOrExtend(std::uint64_t offset);
  bool WriteAll(const void* bytes, std::uint64_t count);
  bool WriteHeaders();
  bool AddPlaneRow(ChannelWriter& writer, const std::uint8_t* planeRow);
  bool Flush(ChannelWriter& writer);
  template <class Sample>
  bool EncodeRow(const std::uint8_t* row);

  IVirtualIO& fStream;
  State fState = kCreated;
  std::uint32_t fNextRow = 0;
  std::uint32_t fWidth = 0;
  std::uint32_t fHeight = 0;
  std::uint32_t fColorMode = 0;
  std::uint16_t fDepth = 0;
  std::uint16_t fChannels = 0;
  bool fAlpha = false;
  bool fResolutionSet = false;
  double fXResolution = 0;  // pixels per inch
  double fYResolution = 0;
  std::uint32_t fResolutionUnit = 1;
  std::uint32_t fPlaneRowBytes = 0;
  std::uint64_t fDataStart = 0;
  std::array<std::uint64_t, 5> fLayerDataPositions{};
  std::vector<std::uint8_t> fPlanes;
  std::vector<ChannelWriter> fChannelWriters;
};

}  // namespace LumRasterFormat
