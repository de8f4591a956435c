// libFuzzer target: the compressed stream reader on arbitrary bytes. The first byte chooses
// whether the stream beneath is typed (bit 0) and the reader's workers (bit 1: 1 or 2); the
// rest is the stream beneath. Whatever reads to its end must write back with the same method and
// read again to the same bytes.

#include "runtime/persist/CompressedStream.h"
#include "runtime/persist/PersistMemStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

std::vector<std::uint8_t> ReadAll(const PersistMemIOBuffer& buffer, bool typed, unsigned workers) {
    PersistMemIStream beneath(buffer);
    beneath.fTyped = typed;
    CompressedIStream stream(beneath, workers);
    std::vector<std::uint8_t> bytes;
    while (!stream.AtEnd()) {
        std::uint8_t byte;
        stream.ReadBytes(&byte, 1);
        bytes.push_back(byte);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool typed = (data[0] & 1) != 0;
    const unsigned workers = ((data[0] >> 1) & 1) + 1;
    const PersistMemIOBuffer buffer(data + 1, data + size);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadAll(buffer, typed, workers);
    } catch (const std::exception&) {
        return 0;
    }
    // The head was read, so the method byte lies after the tag and the version.
    const std::uint8_t method = buffer.fData[typed ? 10 : 4];
    PersistMemIOBuffer again;
    {
        PersistMemOStream beneath(again);
        beneath.fTyped = typed;
        CompressedOStream stream(beneath, method, 1);
        stream.WriteBytes(bytes.data(), bytes.size());
        stream.Close();
    }
    if (ReadAll(again, typed, 2) != bytes) std::abort();
    return 0;
}
