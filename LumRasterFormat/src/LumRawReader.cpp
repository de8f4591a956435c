#include "LumRawReader.h"

#include <cmath>
#include <limits>

#include "ByteOrder.h"
#include "LumRasterFormat/ImageClaim.h"
#include "RowMath.h"

namespace LumRasterFormat {

namespace {

// h with 6*h*h == bytes, or 0. The square root of a double may be one off for huge lengths,
// which only makes such a length fail the exact test.
std::uint32_t WholeWorldRows(std::uint64_t bytes) {
  const double root = std::sqrt(static_cast<double>(bytes / 6));
  if (!(root < 4294967296.0)) return 0;
  const auto h = static_cast<std::uint32_t>(root);
  if (h == 0) return 0;
  const std::uint64_t h64 = h;
  // 6*h*h stays below 2^67 only for h < 2^32; compare without overflow.
  if (h64 > std::numeric_limits<std::uint64_t>::max() / 6 / h64) return 0;
  return 6 * h64 * h64 == bytes ? h : 0;
}

bool InRange(double v, double lo, double hi) { return !(v < lo) && !(v > hi); }

}  // namespace

std::unique_ptr<LumRawReader> LumRawReader::Open(IVirtualIO& stream) {
  std::unique_ptr<LumRawReader> reader(new LumRawReader(stream));
  const std::uint64_t length = stream.Size();

  if (const std::uint32_t h = WholeWorldRows(length)) {
    reader->fWidth = 2 * h;
    reader->fHeight = h;
  } else {
    if (length <= kHeaderBytes) return nullptr;
    std::uint8_t header[kHeaderBytes];
    if (stream.Seek(0, 0) != 0 || stream.Read(header, kHeaderBytes) != kHeaderBytes ||
        stream.Seek(0, 0) != 0) {
      return nullptr;
    }
    reader->fHasHeader = true;

    const std::uint32_t d = WholeWorldRows(length - kHeaderBytes);
    bool allZero = true;
    for (std::uint8_t b : header) allZero = allZero && b == 0;
    if (d != 0 && allZero) {
      reader->fWidth = 2 * d;
      reader->fHeight = d;
    } else {
      if (header[0] != 'L' || header[1] != 'u' || header[2] != 'm' || header[3] != 'R') {
        return nullptr;
      }
      reader->fWest = LoadBEDouble(header + 8);
      reader->fNorth = LoadBEDouble(header + 16);
      reader->fEast = LoadBEDouble(header + 24);
      reader->fSouth = LoadBEDouble(header + 32);
      reader->fWidth = LoadBE32(header + 40);
      reader->fHeight = LoadBE32(header + 44);
      // Width and height are below 2^32, so the product of the three stays below 2^66 only in
      // theory; 64-bit arithmetic wraps, so test the factors first.
      const std::uint64_t pixels = std::uint64_t{reader->fWidth} * reader->fHeight;
      // The claim is judged before the length is compared, so that a lie is told as one.
      if (!ImageClaimHolds(stream, reader->fWidth, reader->fHeight,
                           SaturatingSum(SaturatingProduct(pixels, 3), kHeaderBytes))) {
        return nullptr;
      }
      if (pixels > (std::numeric_limits<std::uint64_t>::max() - kHeaderBytes) / 3) return nullptr;
      const bool valid = length == pixels * 3 + kHeaderBytes &&
                         InRange(reader->fWest, -180, 180) && InRange(reader->fEast, -180, 180) &&
                         InRange(reader->fNorth, -90, 90) && InRange(reader->fSouth, -90, 90) &&
                         !(reader->fSouth > reader->fNorth);
      if (!valid) return nullptr;
    }
  }
  // Rows wider than the 32-bit row size cannot be delivered.
  if (!FitsRowBytes(reader->fWidth, 3, 8)) return nullptr;
  // A length that makes the image (no header to claim anything) is held to the pixel budget.
  if (!ImageClaimHolds(stream, reader->fWidth, reader->fHeight, 0)) return nullptr;
  return reader;
}

bool LumRawReader::ReadRow(void* buffer) {
  const std::uint32_t r = fNextRow++;
  if (r >= fHeight) return false;
  const std::uint32_t rowBytes = RowBytes();
  const std::uint64_t offset = std::uint64_t{r} * rowBytes + (fHasHeader ? kHeaderBytes : 0);
  return fStream.Seek(offset, 0) == offset && fStream.Read(buffer, rowBytes) == rowBytes;
}

}  // namespace LumRasterFormat
