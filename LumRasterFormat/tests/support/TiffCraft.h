#pragma once

// libtiff used directly, independently of the library under test: to make TIFF files with the
// tags a test needs and to look at the tags of files the library wrote.

#include <tiffio.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestStreams.h"

namespace LumRasterFormatTest {

inline std::string TempPath(const char* stem) {
  static std::atomic<int> counter{0};
  return testing::TempDir() + "/" + stem + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++) + ".tif";
}

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens bytes as a TIFF for inspection (through a temporary file).
class TiffView {
 public:
  explicit TiffView(const Bytes& bytes) : fPath(TempPath("view")) {
    std::FILE* f = std::fopen(fPath.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    fHandle.reset(TIFFOpen(fPath.c_str(), "rc"));  // strips as written, not chopped
  }
  ~TiffView() { std::remove(fPath.c_str()); }
  TIFF* get() const { return fHandle.get(); }
  explicit operator bool() const { return fHandle != nullptr; }

  template <class T>
  bool Get(ttag_t tag, T& value) const {
    return TIFFGetField(fHandle.get(), tag, &value) == 1;
  }

 private:
  std::string fPath;
  TiffHandle fHandle;
};

// Writes a TIFF with libtiff: setTags sets every tag, then the strips are written as given
// (one decoded strip per entry, in file order).
inline Bytes CraftTiff(const std::function<void(TIFF*)>& setTags, const std::vector<Bytes>& strips,
                       const char* mode = "w") {
  const std::string path = TempPath("craft");
  {
    TiffHandle tif(TIFFOpen(path.c_str(), mode));
    if (!tif) return {};
    setTags(tif.get());
    for (std::size_t s = 0; s < strips.size(); ++s) {
      Bytes copy = strips[s];
      TIFFWriteEncodedStrip(tif.get(), static_cast<std::uint32_t>(s), copy.data(),
                            static_cast<tmsize_t>(copy.size()));
    }
  }
  Bytes bytes = ReadFileBytes(path);
  std::remove(path.c_str());
  return bytes;
}

// Rewrites a directory entry of a little-endian classic TIFF as one LONG value.
inline Bytes PatchTiff(Bytes file, std::uint16_t tag, std::uint32_t value) {
  auto le = [&](std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | file.at(at + i);
    return v;
  };
  auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) file.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
  };
  const std::uint32_t ifd = le(4, 4);
  for (std::uint32_t i = 0; i < le(ifd, 2); ++i) {
    const std::size_t entry = ifd + 2 + 12 * i;
    if (le(entry, 2) == tag) {
      put(entry + 2, TIFF_LONG, 2);
      put(entry + 4, 1, 4);
      put(entry + 8, value, 4);
      return file;
    }
  }
  ADD_FAILURE() << "no entry for tag " << tag;
  return file;
}

}  // namespace LumRasterFormatTest
