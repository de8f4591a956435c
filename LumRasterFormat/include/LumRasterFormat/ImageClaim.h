#pragma once

// The one check that every image reader makes of what a file's header claims, before it
// allocates anything by that claim: the pixels must stay within a budget, and the stream must be
// long enough to hold them at the fewest bytes the format can store them in. A few hundred bytes
// claiming a million by a million pixels are a lie, whatever the format. Header-only, so that
// the application's own readers (pictures taken out of PDF files) judge by the very same rule;
// nothing here is exported from the library.

#include <cstdint>

#include "LumRasterFormat/IVirtualIO.h"

namespace LumRasterFormat {

// The most pixels an image may claim: 2^32, a world image of 92,000 by 46,000 pixels. The
// application keeps about a dozen bytes of bookkeeping per tile of an image (512 to 2048 pixels)
// whatever its content, so this bounds that memory (about 70 MiB with every reduced level for
// 8-bit colour, twice that for 16-bit) however large the claim.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 32;

// A file cut short (an interrupted copy) still opens and fails only the rows it lacks, as long
// as the stream holds at least this fraction of the least its claim needs; a claim beyond that
// is a lie.
inline constexpr std::uint64_t kCutShortFactor = 4;

enum class ClaimVerdict : std::int32_t {
  kPlausible = 0,
  kBeyondStream = 1,  // the stream is shorter than the least the claimed image takes
  kBeyondBudget = 2,  // more than kMaxImagePixels pixels
};

// a x b, or 2^64 - 1 when the product does not fit: a claim that large fails any stream.
constexpr std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? ~std::uint64_t{0} : product;
}

// width x height pixels against the budget (checked first), then `leastBytes`, the fewest bytes
// of stream the claimed image needs, against kCutShortFactor x `streamBytes`. An empty image is
// plausible here; the formats refuse it themselves.
constexpr ClaimVerdict JudgeImageClaim(std::uint64_t width, std::uint64_t height, std::uint64_t leastBytes,
                                       std::uint64_t streamBytes) {
  if (width != 0 && height > kMaxImagePixels / width) return ClaimVerdict::kBeyondBudget;
  if (leastBytes > SaturatingProduct(streamBytes, kCutShortFactor)) return ClaimVerdict::kBeyondStream;
  return ClaimVerdict::kPlausible;
}

// a + b, or 2^64 - 1 when the sum does not fit.
constexpr std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b) {
  return a > ~b ? ~std::uint64_t{0} : a + b;
}

// The fewest stored bytes that can decode to `decoded` bytes under a coding that makes at most
// `ratio` (at least 1) bytes of every stored byte: decoded / ratio, rounded up.
constexpr std::uint64_t LeastStoredBytes(std::uint64_t decoded, std::uint64_t ratio) {
  return decoded / ratio + (decoded % ratio != 0 ? 1 : 0);
}

// For the library's reader factories: JudgeImageClaim against the stream's size. A claim that
// fails is told to the stream (IVirtualIO::ImageClaimRefused), so that its owner can say why the
// factory returned null; the factory then returns null.
inline bool ImageClaimHolds(IVirtualIO& stream, std::uint64_t width, std::uint64_t height, std::uint64_t leastBytes) {
  const ClaimVerdict verdict = JudgeImageClaim(width, height, leastBytes, stream.Size());
  if (verdict == ClaimVerdict::kPlausible) return true;
  stream.ImageClaimRefused(width, height, leastBytes, static_cast<std::int32_t>(verdict));
  return false;
}

}  // namespace LumRasterFormat
