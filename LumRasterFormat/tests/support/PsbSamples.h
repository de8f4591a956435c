#pragma once

// Images with alpha written by the Photoshop writer whose layer an independent reader was checked
// against: make_fixtures.sh writes them with write_psb_samples, has ImageMagick decode the
// layer and keeps that decode; the tests write the same images again and compare.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "TestImages.h"

namespace LumRasterFormatTest {

struct PsbSample {
  const char* name;
  LumRasterFormat::ColorSpace space;
  std::uint32_t bits;
  std::uint32_t channels() const { return LumRasterFormat::ColorSpaceChannels(space) + 1; }
  // ImageMagick's raw format for the interleaved layer pixels.
  const char* rawFormat() const { return space == LumRasterFormat::kRGBSpace ? "rgba" : "graya"; }
  std::string layerFixture() const { return std::string(name) + "_layer." + rawFormat(); }
};

inline constexpr PsbSample kPsbSamples[] = {{"w_grey8a", LumRasterFormat::kGrayscaleSpace, 8},
                                            {"w_grey16a", LumRasterFormat::kGrayscaleSpace, 16},
                                            {"w_rgb8a", LumRasterFormat::kRGBSpace, 8},
                                            {"w_rgb16a", LumRasterFormat::kRGBSpace, 16}};
inline constexpr std::uint32_t kPsbSampleWidth = 23;
inline constexpr std::uint32_t kPsbSampleHeight = 17;

// Premultiplied rows (samples in native order): noise, with the first column fully transparent
// and the second opaque.
inline Bytes PsbSampleRows(const PsbSample& s) {
  const std::size_t n = s.channels();
  const std::size_t bytes = s.bits / 8;
  Bytes image = Pattern(kPsbSampleWidth * kPsbSampleHeight * n * bytes, 40 + s.bits + s.channels());
  const std::uint32_t max = s.bits == 8 ? 255 : 65535;
  for (std::size_t p = 0; p < std::size_t{kPsbSampleWidth} * kPsbSampleHeight; ++p) {
    const std::size_t x = p % kPsbSampleWidth;
    if (x > 1) continue;
    const std::uint32_t a = x == 0 ? 0 : max;
    std::memcpy(image.data() + (p * n + n - 1) * bytes, &a, bytes);  // little-endian target
  }
  return Premultiplied(image, n, static_cast<int>(s.bits));
}

inline Bytes WritePsbSample(const PsbSample& s) {
  MemoryStream out;
  Owned<LumRasterFormat::IPhotoshopWriter> writer(LumRasterFormat::PhotoshopWriterFactory(&out));
  if (!writer || !writer->SetResolution(72, 72, LumRasterFormat::kPixelsPerInch) ||
      !writer->SetFormat(s.space, kPsbSampleWidth, kPsbSampleHeight, s.bits, s.channels(), true) ||
      !WriteAllRows(*writer, PsbSampleRows(s), kPsbSampleHeight)) {
    return {};
  }
  return out.bytes();
}

// The layer's pixels as a reader of straight colour sees them, interleaved with alpha last
// (16-bit samples little-endian): each colour sample v of alpha a stored as v * max / a
// (integer division, at most max), and max where a is 0.
inline Bytes PsbSampleStraightPixels(const PsbSample& s) {
  Bytes image = PsbSampleRows(s);
  const std::size_t n = s.channels();
  auto straighten = [n](auto* samples, std::size_t count, std::uint32_t max) {
    for (std::size_t p = 0; p + n <= count; p += n) {
      const std::uint32_t a = samples[p + n - 1];
      for (std::size_t c = 0; c + 1 < n; ++c) {
        const std::uint32_t v = a == 0 ? max : std::min(max, samples[p + c] * max / a);
        samples[p + c] = static_cast<std::remove_reference_t<decltype(*samples)>>(v);
      }
    }
  };
  if (s.bits == 8) {
    straighten(image.data(), image.size(), 255);
  } else {
    straighten(reinterpret_cast<std::uint16_t*>(image.data()), image.size() / 2, 65535);
  }
  return image;
}

}  // namespace LumRasterFormatTest
