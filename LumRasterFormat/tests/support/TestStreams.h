/*
 * Backs the library's stream interface with a byte vector or a disk file, so a test can hand
 * either one to the code it drives. The in-memory stream shares one position between reads and
 * writes, and keeps tallies and refused claims that a test can inspect afterwards. The disk stream
 * tracks its size and position itself and sets the underlying file from them before reading. A
 * separate helper loads a whole file into bytes, ready to wrap in the in-memory stream.
 */
#pragma once

// Streams for driving the library in tests: a growable in-memory file and a read-only view of
// a file on disk. Both follow the IVirtualIO contract: seeks may go past the end, reads past the
// end deliver what exists, and a read-only stream refuses writes.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "LumRasterFormat/IVirtualIO.h"

namespace LumRasterFormatTest {

using Bytes = std::vector<std::uint8_t>;

class MemoryStream : public LumRasterFormat::IVirtualIO {
 public:
  MemoryStream() = default;
  explicit MemoryStream(Bytes bytes, bool readOnly = false)
      : fBytes(std::move(bytes)), fReadOnly(readOnly) {}

  std::uint64_t Size() override { return fBytes.size(); }

  std::uint64_t Seek(std::uint64_t offset, std::int32_t whence) override {
    ++fSeeks;
    switch (whence) {
      // The offset is unsigned, so a step back relies on wraparound: from position 10, an offset
      // of 2^64 - 4 lands on 6.
      case 1: fPosition += offset; break;
      case 2: fPosition = fBytes.size() + offset; break;
      default: fPosition = offset; break;
    }
    return fPosition;
  }

  std::uint64_t Read(void* buffer, std::uint64_t count) override {
    ++fReads;
    // Must precede the subtraction below, which would wrap to a huge count once a seek has gone
    // past the end.
    if (fPosition >= fBytes.size()) return 0;
    const std::uint64_t n = std::min<std::uint64_t>(count, fBytes.size() - fPosition);
    std::memcpy(buffer, fBytes.data() + fPosition, n);
    fPosition += n;
    return n;
  }

  std::uint64_t Write(const void* buffer, std::uint64_t count) override {
    // All or nothing: with a limit of 100 and 90 bytes written, a write of 20 stores nothing, yet
    // a later one of 10 still succeeds. Overwritten bytes count again, since the tally is of bytes
    // accepted and not of the size.
    if (fReadOnly || fWritten + count > fWriteLimit) return 0;
    // Resizing zero-fills any gap left by a seek: 4 bytes, a seek to 10 and a write of 2 give 12
    // bytes, with 4 to 9 zero.
    if (fPosition + count > fBytes.size()) fBytes.resize(fPosition + count);
    std::memcpy(fBytes.data() + fPosition, buffer, count);
    fPosition += count;
    fWritten += count;
    return count;
  }

  // Later writes fail once this many bytes in all have been written.
  void LimitWrites(std::uint64_t bytes) { fWriteLimit = bytes; }

  // What reader factories told of a header claim they refused.
  struct Refusal {
    std::uint64_t width, height, leastBytes;
    std::int32_t verdict;
  };
  void ImageClaimRefused(std::uint64_t width, std::uint64_t height, std::uint64_t leastBytes,
                         std::int32_t verdict) override {
    fRefusals.push_back({width, height, leastBytes, verdict});
  }
  const std::vector<Refusal>& refusals() const { return fRefusals; }

  const Bytes& bytes() const { return fBytes; }
  Bytes& bytes() { return fBytes; }
  std::uint64_t position() const { return fPosition; }
  int reads() const { return fReads; }

 private:
  Bytes fBytes;
  bool fReadOnly = false;
  std::uint64_t fPosition = 0;
  std::uint64_t fWritten = 0;
  std::uint64_t fWriteLimit = std::numeric_limits<std::uint64_t>::max();
  int fSeeks = 0;
  int fReads = 0;
  std::vector<Refusal> fRefusals;
};

// A read-only stream over a file on disk.
class FileStream : public LumRasterFormat::IVirtualIO {
 public:
  explicit FileStream(const std::string& path) : fFile(path, std::ios::binary) {
    if (!fFile) throw std::runtime_error("cannot open " + path);
    fFile.seekg(0, std::ios::end);
    // Measured once, so later changes to the file's length go unnoticed.
    fSize = static_cast<std::uint64_t>(fFile.tellg());
    fFile.seekg(0);
  }

  std::uint64_t Size() override { return fSize; }

  std::uint64_t Seek(std::uint64_t offset, std::int32_t whence) override {
    const std::uint64_t target = whence == 1 ? fPosition + offset
                                 : whence == 2 ? fSize + offset
                                               : offset;
    if (target <= fSize) {
      fFile.clear();
      fFile.seekg(static_cast<std::streamoff>(target));
      fPosition = target;
    }
    return fPosition;
  }

  std::uint64_t Read(void* buffer, std::uint64_t count) override {
    if (fPosition >= fSize) return 0;
    const std::uint64_t n = std::min(count, fSize - fPosition);
    // A read that came up short leaves the fail state set, and seekg would then do nothing.
    fFile.clear();
    fFile.seekg(static_cast<std::streamoff>(fPosition));
    fFile.read(static_cast<char*>(buffer), static_cast<std::streamsize>(n));
    // Advances by what actually arrived, which may be less than n.
    const auto got = static_cast<std::uint64_t>(fFile.gcount());
    fPosition += got;
    return got;
  }

  std::uint64_t Write(const void*, std::uint64_t) override { return 0; }

 private:
  std::ifstream fFile;
  std::uint64_t fSize = 0;
  std::uint64_t fPosition = 0;
};

inline Bytes ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  // Stream buffer iterators take raw bytes, whereas istream_iterator would skip whitespace values.
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace LumRasterFormatTest
