#pragma once

#include <cstdint>
#include <memory>

#include "JPEGError.h"
#include "LumRasterFormat/FormatInterfaces.h"
#include "LumRasterFormat/IVirtualIO.h"

namespace LumRasterFormat {

// Decodes a JFIF JPEG row by row with libjpeg into 8-bit grey, RGB (from RGB or YCbCr) or CMYK
// (from CMYK or YCCK, samples as decoded) rows, top to bottom only.
//
// Damaged data: libjpeg decodes past corrupt or missing data (a premature end, a bad Huffman or
// arithmetic code, a marker inside the data, a restart marker out of sequence), warning and
// making up what is missing, and the reader still fills every row; but once libjpeg has warned,
// ReadRow answers false for every row delivered from then on, so callers that stop at the first
// false see that the file is damaged. Multi-scan (progressive) files are read whole when
// decoding starts, so when they are damaged every row answers false; damage behind the last row
// is found when that row is read, by reading on to the end of the image.
class JPEGReader final : public IJPEGReader {
 public:
  // Null unless the stream begins with SOI, an APP0 marker and "JFIF", libjpeg accepts the
  // header, the stream can hold the MCUs the header claims (ImageClaim.h) and decoding can start.
  static std::unique_ptr<JPEGReader> Open(IVirtualIO& stream);
  // Finishes decoding when every row was asked for, abandons it otherwise.
  ~JPEGReader() override;

  const char* FormatName() override { return "JPEG"; }
  ColorSpace GetColorSpace() override { return fColorSpace; }
  std::uint32_t BitsPerChannel() override { return 8; }
  std::uint32_t Channels() override { return fChannels; }
  bool HasAlpha() override { return false; }
  void AcceptAlpha() override {}
  std::uint32_t Width() override { return fWidth; }
  std::uint32_t Height() override { return fHeight; }
  // The JFIF densities; unit 0 when they only give the pixel aspect. False without a JFIF marker.
  bool Resolution(double& x, double& y, std::int32_t& unit) override;
  std::uint32_t RowBytes() override { return fChannels * fWidth; }
  bool ReadRow(void* buffer) override;
  bool CanSeekRow() override { return false; }
  void SeekRow(std::uint32_t) override {}

  // Bounds on what a hostile file can make libjpeg do: memory for the whole-image buffers of
  // multi-scan files, and the number of scans decoded.
  static constexpr long kMaxMemory = 2048L * 1024 * 1024;
  static constexpr int kMaxScans = 1000;
  // libjpeg's memory limit for a stream of the given size: 2048 bytes per stream byte, at least
  // 256 MiB, at most kMaxMemory. A multi-scan file keeps 128 bytes of coefficients per 8x8 block
  // of each component and spends at least one bit on each block in its DC scans, so a complete
  // file never needs more than 1024 times its size (the factor 2 covers padding blocks). A few
  // bytes claiming a huge multi-scan image are refused at open instead of taking gigabytes.
  static long MemoryLimit(std::uint64_t streamSize);

 private:
  explicit JPEGReader(IVirtualIO& stream) : fStream(stream) {}
  bool Start();

  IVirtualIO& fStream;
  jpeg_decompress_struct fInfo{};
  JPEGError fError;
  jpeg_progress_mgr fProgress{};
  bool fCreated = false;
  bool fValid = false;
  bool fBroken = false;  // libjpeg raised an error while reading rows
  std::uint32_t fRowsRead = 0;
  std::uint32_t fWidth = 0;
  std::uint32_t fHeight = 0;
  std::uint32_t fChannels = 0;
  ColorSpace fColorSpace = kGrayscaleSpace;
};

}  // namespace LumRasterFormat
