#pragma once

// Helpers shared by the tests: deterministic pixel rows, whole-image reading and writing through
// the library's interfaces, and ownership of library objects.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LumRasterFormat/LumRasterFormat.h"
#include "TestStreams.h"

namespace LumRasterFormatTest {

struct Disposer {
  void operator()(LumRasterFormat::IImageReaderWriterBase* object) const {
    LumRasterFormat::DisposeReaderWriter(object);
  }
};
template <class T>
using Owned = std::unique_ptr<T, Disposer>;

template <class T>
Owned<T> Own(T* object) {
  return Owned<T>(object);
}

// Each reader's factory, as the tests that feed every reader the same bytes walk them.
using Factory = std::function<LumRasterFormat::IImageReader*(LumRasterFormat::IVirtualIO*)>;
inline const Factory kTIFF = [](LumRasterFormat::IVirtualIO* s) { return LumRasterFormat::TIFFReaderFactory(s); };
inline const Factory kJPEG = [](LumRasterFormat::IVirtualIO* s) { return LumRasterFormat::JPEGReaderFactory(s); };
inline const Factory kPhotoshop = [](LumRasterFormat::IVirtualIO* s) { return LumRasterFormat::PhotoshopReaderFactory(s); };
inline const Factory kRaw = [](LumRasterFormat::IVirtualIO* s) { return LumRasterFormat::LumRawReaderFactory(s); };

inline std::string FixturePath(const std::string& name) {
  return std::string(LUM_RASTER_FIXTURES) + "/" + name;
}

// A reproducible byte pattern: the same seed gives the same bytes.
inline Bytes Pattern(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  std::uint32_t state = seed * 2654435761u + 12345u;
  for (auto& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

// Reads every row of a reader; the result holds Height * RowBytes bytes. ok is false when any
// row failed.
inline Bytes ReadAllRows(LumRasterFormat::IImageReader& reader, bool* ok = nullptr) {
  const std::size_t rowBytes = reader.RowBytes();
  Bytes image(rowBytes * reader.Height());
  bool all = true;
  for (std::uint32_t r = 0; r < reader.Height(); ++r) {
    all = reader.ReadRow(image.data() + r * rowBytes) && all;
  }
  if (ok != nullptr) *ok = all;
  return image;
}

// Writes an image given as Height rows of RowBytes bytes; false at the first refused row.
inline bool WriteAllRows(LumRasterFormat::IImageWriter& writer, const Bytes& image,
                         std::uint32_t height) {
  const std::size_t rowBytes = writer.RowBytes();
  for (std::uint32_t r = 0; r < height; ++r) {
    if (!writer.WriteRow(image.data() + r * rowBytes)) return false;
  }
  return true;
}

// Premultiplies interleaved 8- or 16-bit samples whose last channel is alpha, rounding as the
// readers do: (v * a + max / 2) / max.
inline Bytes Premultiplied(const Bytes& image, std::size_t channels, int bits) {
  Bytes out = image;
  if (bits == 8) {
    for (std::size_t p = 0; p + channels <= out.size(); p += channels) {
      const std::uint32_t a = out[p + channels - 1];
      for (std::size_t c = 0; c + 1 < channels; ++c) {
        out[p + c] = static_cast<std::uint8_t>((out[p + c] * a + 127) / 255);
      }
    }
  } else {
    auto* samples = reinterpret_cast<std::uint16_t*>(out.data());
    const std::size_t count = out.size() / 2;
    for (std::size_t p = 0; p + channels <= count; p += channels) {
      const std::uint32_t a = samples[p + channels - 1];
      for (std::size_t c = 0; c + 1 < channels; ++c) {
        samples[p + c] = static_cast<std::uint16_t>((samples[p + c] * a + 32767) / 65535);
      }
    }
  }
  return out;
}

}  // namespace LumRasterFormatTest
