#pragma once
// The LZJB block format: a fast byte-oriented compressor with no entropy coding, used for the
// blocks of compressed streams (method 1) and for the tiles of pixel archives. Its bytes are
// stored in documents, so they are frozen.
//
// A block (little-endian):
//   0  4  Adler-32 (zlib's, from its initial value 1) of every byte from offset 4 to the end
//   4  4  uncompressed length n
//   8  m  payload: the n bytes as they are when m == n, else the LZJB data of the n bytes (m < n)
// LZJB data: groups of up to eight items, each group led by a copy-map byte whose bit k (least
// significant first) marks item k as a match (1) or a literal (0). A literal is one byte; a
// match is b0, b1 with length (b0 >> 2) + 3 (3..66) and offset ((b0 & 3) << 8) | b1 (1..1023),
// copying byte by byte from offset bytes back in the output (so it may overlap what it writes).
//
// Decoding reads and writes only inside the buffers it is given: damage of any kind is a false
// (or non-zero) result, never an access outside them.

#include <cstddef>
#include <cstdint>

namespace LZJB {

constexpr std::size_t kBlockHeaderBytes = 8;

// The most bytes a block of n uncompressed bytes takes: n + 8.
constexpr std::size_t BlockBound(std::size_t n) noexcept { return n + kBlockHeaderBytes; }

// Writes one block of the n bytes at `source` into `block` (which holds BlockBound(n) bytes) and
// returns its length. The payload is stored plainly unless LZJB saves at least 2 bytes.
// n must be below 2^32.
std::size_t CompressBlock(void* block, const void* source, std::size_t n) noexcept;

// Expands a block of `length` bytes into `destination`, which holds BlockUncompressedLength
// bytes. False for any damage: fewer than 8 bytes, a checksum that does not match, a payload
// longer than its uncompressed length, LZJB data that does not expand to exactly n bytes.
bool DecompressBlock(void* destination, const void* block, std::size_t length) noexcept;

// The uint32 at offset 4 of a block (at least 8 bytes).
std::uint32_t BlockUncompressedLength(const void* block) noexcept;

// The LZJB data of `sourceLength` bytes into at most `destinationSize` bytes. Returns the data's
// length, or sourceLength when it gives up because the data would not fit (it gives up early: a
// group is begun only while at least 17 bytes of room remain before destinationSize).
std::size_t Compress(const void* source, void* destination, std::size_t sourceLength, std::size_t destinationSize) noexcept;

// Expands `sourceLength` bytes of LZJB data into exactly `destinationLength` bytes. Returns 0
// when the data made exactly that many bytes from exactly all its bytes, non-zero otherwise (a
// byte needed beyond the source, a match offset of 0 or reaching before the destination's start,
// source bytes left over).
int Decompress(const void* source, void* destination, std::size_t sourceLength, std::size_t destinationLength) noexcept;

}  // namespace LZJB
