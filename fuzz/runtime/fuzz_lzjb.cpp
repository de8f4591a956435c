// libFuzzer target: the LZJB decoders on arbitrary bytes. The input is expanded as a whole block
// (into its claimed length when that is at most 1 MiB) and, after a 2-byte length n, as raw LZJB
// data into exactly n bytes; then it is compressed as a block and must expand to itself.

#include "runtime/persist/LZJB.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= LZJB::kBlockHeaderBytes) {
        const std::uint32_t n = LZJB::BlockUncompressedLength(data);
        if (n <= (1u << 20)) {
            // Exactly sized, so that a stray write is seen.
            std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[n]);
            LZJB::DecompressBlock(out.get(), data, size);
        }
    }
    if (size >= 2) {
        const std::size_t n = std::size_t{data[0]} | (std::size_t{data[1]} << 8);
        std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[n]);
        const std::vector<std::uint8_t> source(data + 2, data + size);
        LZJB::Decompress(source.data(), out.get(), source.size(), n);
    }
    std::vector<std::uint8_t> block(LZJB::BlockBound(size));
    block.resize(LZJB::CompressBlock(block.data(), data, size));
    std::vector<std::uint8_t> back(size + 1);
    if (!LZJB::DecompressBlock(back.data(), block.data(), block.size()) || std::memcmp(back.data(), data, size) != 0)
        std::abort();
    return 0;
}
