#pragma once

// The body shared by the reader fuzz targets: the input becomes a read-only in-memory stream, a
// factory opens it, and every row is read, the way an application would use the library. A
// contract the interface states (RowBytes, no row past the end, no write past RowBytes) that does
// not hold ends the run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "LumRasterFormat/LumRasterFormat.h"
#include "TestStreams.h"

namespace LumRasterFormatFuzz {

// Rows larger than this are not asked for: a caller would refuse to hold such rows itself.
constexpr std::uint64_t kMaxRowBytes = 64u << 20;
// Delivered bytes per input before reading stops, each row counted with kRowCost more for the
// call itself. An image the readers accept may still claim up to their pixel budget over a
// file a fraction of that size (libjpeg fills what is missing); delivering them all only
// measures the speed of the decoder or of the loop.
constexpr std::uint64_t kMaxDeliveredBytes = 64u << 20;
constexpr std::uint64_t kRowCost = 64;
// Failed rows in a row before reading stops: past the end of a cut file every row fails, and a
// header may claim billions of them.
constexpr std::uint32_t kMaxFailedRowsInARow = 1024;
constexpr std::size_t kGuardBytes = 16;
constexpr std::uint8_t kGuard = 0xCD;

inline void Require(bool holds, const char* contract) {
  if (holds) return;
  std::fprintf(stderr, "broken contract: %s\n", contract);
  std::abort();
}

template <class Factory>
int DriveReader(Factory factory, const std::uint8_t* data, std::size_t size) {
  using namespace LumRasterFormat;
  LumRasterFormatTest::MemoryStream stream(LumRasterFormatTest::Bytes(data, data + size), true);
  IImageReader* const reader = factory(&stream);
  if (reader == nullptr) return 0;

  const bool hadAlpha = reader->HasAlpha();
  reader->AcceptAlpha();
  const std::uint32_t width = reader->Width();
  const std::uint32_t height = reader->Height();
  const std::uint32_t bits = reader->BitsPerChannel();
  const std::uint32_t channels = reader->Channels();
  const ColorSpace space = reader->GetColorSpace();
  Require(bits == 1 || bits == 8 || bits == 16, "BitsPerChannel is 1, 8 or 16");
  Require(ColorSpaceChannels(space) != 0, "a known colour space");
  Require(channels == ColorSpaceChannels(space) + (hadAlpha ? 1 : 0), "Channels after AcceptAlpha");
  Require(reader->FormatName() != nullptr, "a format name");
  double x = 0, y = 0;
  std::int32_t unit = 0;
  if (reader->Resolution(x, y, unit)) Require(unit >= 0 && unit <= 2, "a resolution unit");

  const std::uint64_t rowBytes = reader->RowBytes();
  Require(rowBytes == (std::uint64_t{width} * channels * bits + 7) / 8, "RowBytes");
  if (rowBytes <= kMaxRowBytes) {
    std::vector<std::uint8_t> row(rowBytes + kGuardBytes, kGuard);
    std::uint64_t delivered = 0;
    std::uint32_t failed = 0;
    std::uint32_t r = 0;
    for (; r < height && delivered <= kMaxDeliveredBytes && failed < kMaxFailedRowsInARow; ++r) {
      failed = reader->ReadRow(row.data()) ? 0 : failed + 1;
      delivered += rowBytes + kRowCost;
    }
    if (r == height) Require(!reader->ReadRow(row.data()), "no row after the last");
    if (reader->CanSeekRow() && height > 0) {
      reader->SeekRow(height / 2);
      reader->ReadRow(row.data());
      reader->SeekRow(height);
      Require(!reader->ReadRow(row.data()), "no row at Height after SeekRow");
    }
    for (std::size_t i = rowBytes; i < row.size(); ++i) Require(row[i] == kGuard, "no write past RowBytes");
  }
  DisposeReaderWriter(reader);
  return 0;
}

}  // namespace LumRasterFormatFuzz
