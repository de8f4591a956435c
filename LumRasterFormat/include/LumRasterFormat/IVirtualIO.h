#pragma once

#include <cstdint>

namespace LumRasterFormat {

// The byte stream through which every reader and writer reaches its file. The application
// implements it; the library never destroys it and never outlives it.
class IVirtualIO {
 public:
  virtual ~IVirtualIO() {}
  // Length of the stream in bytes.
  virtual std::uint64_t Size() = 0;
  // Moves the position. whence: 0 from the beginning, 1 from the current position, 2 from the
  // end; for 1 and 2 the offset is a signed distance in two's complement. Returns the position
  // after the move: a failed move shows only as a position other than the one asked for.
  virtual std::uint64_t Seek(std::uint64_t offset, std::int32_t whence) = 0;
  // Reads up to count bytes at the position and advances past them. Fewer than asked means the
  // end of the stream or a failure; 0 when nothing could be read.
  virtual std::uint64_t Read(void* buffer, std::uint64_t count) = 0;
  // Writes count bytes at the position and advances past them. Returns count, or 0 on failure.
  virtual std::uint64_t Write(const void* buffer, std::uint64_t count) = 0;
  // Told by a reader factory, just before it returns null, that the header claims width x height
  // pixels needing at least leastBytes of the stream, which the pixel budget or the stream's size
  // refuses; verdict is a ClaimVerdict (ImageClaim.h). The stream's owner may keep it to say why
  // the file was refused; by default nothing happens. Added after the operations above, so their
  // places in the interface stay where they were.
  virtual void ImageClaimRefused(std::uint64_t width, std::uint64_t height, std::uint64_t leastBytes,
                                 std::int32_t verdict) {
    (void)width, (void)height, (void)leastBytes, (void)verdict;
  }
};

}  // namespace LumRasterFormat
