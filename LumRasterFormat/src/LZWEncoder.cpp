#include "LZWEncoder.h"

#include <array>
#include <bit>
#include <cstring>

namespace LumRasterFormat {

namespace {

constexpr std::uint32_t kClearCode = 256;
constexpr std::uint32_t kEndCode = 257;
constexpr std::uint32_t kFirstCode = 258;
// The table is full, and starts afresh, when the next free code would be this one.
constexpr std::uint32_t kFullCode = 4094;
constexpr int kMinBits = 9;
constexpr long kCheckGap = 10000;

// The strings met so far, each a code's string followed by one byte (a key of 20 bits: the
// prefix code and the byte), by open addressing in 32 KiB, small enough to stay in the first
// level cache: a slot holds its key above the 12-bit code, and 0 when free (no string's code is
// 0). At most 3,836 strings in 8,192 slots keeps the probes short. Each code also remembers the
// string that last extended it, which in repetitive rows is most often the one asked for next:
// one load instead of a hash and a probe on the chain from byte to byte.
class StringTable {
 public:
  StringTable() { Clear(); }
  void Clear() {
    fSlots.fill(0);
    fLastExtension.fill(0);
  }

  // The code of string `prefix` + `byte`, or 0 when it is new, with `slot` where it would go.
  std::uint32_t Find(std::uint32_t prefix, std::uint32_t byte, std::uint32_t& slot) {
    const std::uint32_t last = fLastExtension[prefix];
    if (last >> 12 == byte + 1) return last & 0xFFF;
    const std::uint32_t key = prefix << 8 | byte;
    for (std::uint32_t h = (key * 2654435761u) >> (32 - kSlotBits);; h = (h + 1) & (kSlots - 1)) {
      const std::uint32_t entry = fSlots[h];
      if (entry == 0) {
        slot = h;
        return 0;
      }
      if (entry >> 12 == key) {
        fLastExtension[prefix] = (byte + 1) << 12 | (entry & 0xFFF);
        return entry & 0xFFF;
      }
    }
  }
  void Add(std::uint32_t slot, std::uint32_t prefix, std::uint32_t byte, std::uint32_t code) {
    fSlots[slot] = (prefix << 8 | byte) << 12 | code;
    fLastExtension[prefix] = (byte + 1) << 12 | code;
  }

 private:
  static constexpr int kSlotBits = 13;
  static constexpr std::uint32_t kSlots = 1u << kSlotBits;
  std::array<std::uint32_t, kSlots> fSlots;
  std::array<std::uint32_t, 4096> fLastExtension;
};

// Codes packed most significant bit first, gathered in a small buffer that goes to the end of
// `out` whenever it is nearly full: `out` grows by what is written, so that its room is neither
// cleared nor touched ahead of the codes (sized for the worst case and cleared, it cost a
// strip and a half of writes for each strip). The pending bits sit at the top of a 64-bit word
// that is stored whole after every code, and the buffer moves on by the bytes it completed: a
// code completes one byte or two, as the data has it, and a loop over them mispredicted often.
class CodeWriter {
 public:
  explicit CodeWriter(std::vector<std::uint8_t>& out) : fOut(out) { fOut.clear(); }
  void Put(std::uint32_t code, int bits) {
    fPending |= std::uint64_t{code} << (64 - fBits - bits);
    fBits += bits;
    const std::uint64_t bigEndian = ToBigEndian(fPending);
    std::memcpy(fBuffer.data() + fUsed, &bigEndian, sizeof bigEndian);
    // At most 7 + 12 bits are pending: two whole bytes at most, never the whole word.
    const int whole = fBits >> 3;
    fUsed += static_cast<std::size_t>(whole);
    fPending <<= whole * 8;
    fBits &= 7;
    if (fUsed > kBufferBytes - 2) Flush();
  }
  // The last byte's unused low bits are 0.
  void Finish() {
    if (fBits > 0) fBuffer[fUsed++] = static_cast<std::uint8_t>(fPending >> 56);
    Flush();
  }

 private:
  static constexpr std::size_t kBufferBytes = 4096;
  static std::uint64_t ToBigEndian(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
    return word;
  }
  void Flush() {
    fOut.insert(fOut.end(), fBuffer.data(), fBuffer.data() + fUsed);
    fUsed = 0;
  }
  std::vector<std::uint8_t>& fOut;
  // Room for the whole word stored at the last used byte.
  std::array<std::uint8_t, kBufferBytes + 8> fBuffer;
  std::size_t fUsed = 0;
  std::uint64_t fPending = 0;
  int fBits = 0;
};

}  // namespace

void EncodeLZWStrip(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
  CodeWriter writer(out);
  StringTable table;
  int bits = kMinBits;
  std::uint32_t nextCode = kFirstCode, widenAt = (1u << kMinBits) - 1;
  // Input bytes and output bits since the table was last cleared, and the ratio last measured
  // (input over output, 8 fraction bits).
  long inCount = 0, outCount = 0, checkpoint = kCheckGap, ratio = 0;
  const auto put = [&](std::uint32_t code) {
    writer.Put(code, bits);
    outCount += bits;
  };
  const auto startAfresh = [&] {
    table.Clear();
    ratio = 0;
    inCount = 0;
    outCount = 0;
    nextCode = kFirstCode;
    put(kClearCode);
    bits = kMinBits;
    widenAt = (1u << kMinBits) - 1;
  };

  if (size != 0) {
    put(kClearCode);
    std::uint32_t prefix = data[0];
    inCount = 1;
    for (std::size_t i = 1; i < size; ++i) {
      ++inCount;
      std::uint32_t slot = 0;
      if (const std::uint32_t code = table.Find(prefix, data[i], slot)) {
        prefix = code;
        continue;
      }
      put(prefix);
      table.Add(slot, prefix, data[i], nextCode++);
      prefix = data[i];
      if (nextCode == kFullCode) {
        startAfresh();
      } else if (nextCode > widenAt) {
        ++bits;
        widenAt = (1u << bits) - 1;
      } else if (inCount >= checkpoint) {
        checkpoint = inCount + kCheckGap;
        long measured = 0;
        if (inCount > 0x7FFFFF) {  // the shifted count would overflow 32 bits
          measured = outCount >> 8;
          measured = measured == 0 ? 0x7FFFFFFF : inCount / measured;
        } else {
          measured = (inCount << 8) / outCount;
        }
        if (measured <= ratio) startAfresh();
        else ratio = measured;
      }
    }
    // The last string, whose code counts as taken: the end code is as wide as a decoder, which
    // adds a string after every code, expects.
    put(prefix);
    if (++nextCode == kFullCode) {
      put(kClearCode);
      bits = kMinBits;
    } else if (nextCode > widenAt) {
      ++bits;
    }
  }
  put(kEndCode);
  writer.Finish();
}

}  // namespace LumRasterFormat
