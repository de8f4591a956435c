#pragma once
// The application's side of the one check of what an image file's header claims
// (LumRasterFormat/ImageClaim.h): refusals as Formatting::Exception naming the file, for the
// readers the application runs itself (a PDF file's picture) and for a file that the raster
// format library's readers refused over a stream adapter that kept their reason.
//
// Messages (^1 the file's name without its folder, ^2 x ^3 the claimed pixels):
//   "The image file ^1 claims ^2 x ^3 pixels, far more than its ^4 bytes can hold"
//   "The image file ^1 claims ^2 x ^3 pixels, more than the ^4 pixels an image may have"

#include "imaging/adapters/LumRasterFormatIOAdapter.h"

#include "runtime/encoding/UTFString.h"

#include <cstdint>

namespace ImageClaims {

// Judges width x height pixels needing at least `leastBytes` of a file of `fileBytes` bytes by
// the library's rule; throws the refusal for `path` when it fails.
void Check(const UTF8String& path, std::uint64_t width, std::uint64_t height, std::uint64_t leastBytes,
           std::uint64_t fileBytes);

// After the readers refused `stream`: throws the refusal of the claim one of them told it of,
// if any; returns when none did (the file is then in no format they read).
void ThrowIfRefused(const UTF8String& path, const LumRasterFormatIOAdapter& stream);

}  // namespace ImageClaims
