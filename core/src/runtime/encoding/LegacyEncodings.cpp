// The lookup from code points to the codes of the six legacy encodings, built once from the
// generated static tables into one array sorted by code point, so that a lookup is a binary
// search and the array is only read after it is built.

#include "runtime/encoding/Encodings.h"
#include "runtime/encoding/LegacyEncodingTables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace Encodings {

namespace {

struct Index {
    std::vector<std::uint16_t> codePoints;  // ascending; entries of one code point in load order
    std::vector<CodeInEncoding> entries;    // beside their code points
    std::array<std::size_t, detail::kLegacyTableCount> counts{};
};

int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;  // padding
}

std::vector<std::uint8_t> DecodeBase64(const char* text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::strlen(text) / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char* p = text; *p; ++p) {
        const int sextet = SextetOf(*p);
        if (sextet < 0) break;
        bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return bytes;
}

Index Build() {
    struct Entry {
        std::uint16_t codePoint;
        CodeInEncoding value;
    };
    std::vector<Entry> all;
    Index index;
    for (int t = 0; t < detail::kLegacyTableCount; ++t) {
        const detail::LegacyTable& table = detail::kLegacyTables[t];
        const std::vector<std::uint8_t> bytes = DecodeBase64(table.base64);
        for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
            const auto codePoint = static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
            const auto code = static_cast<std::uint16_t>(bytes[at + 2] | bytes[at + 3] << 8);
            if (codePoint == 0xFFFF) break;
            all.push_back({codePoint, {code, table.identifier}});
            ++index.counts[t];
        }
    }
    // Stable, so that the entries of one code point keep the order in which they were loaded.
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.codePoint < b.codePoint; });
    index.codePoints.reserve(all.size());
    index.entries.reserve(all.size());
    for (const Entry& entry : all) {
        index.codePoints.push_back(entry.codePoint);
        index.entries.push_back(entry.value);
    }
    return index;
}

const Index& TheIndex() {
    static const Index index = Build();
    return index;
}

int TableOf(std::int32_t encoding) {
    for (int t = 0; t < detail::kLegacyTableCount; ++t) {
        if (detail::kLegacyTables[t].identifier == encoding) return t;
    }
    throw Error(0);
}

}  // namespace

void LoadTables() { TheIndex(); }

std::span<const CodeInEncoding> Lookup(std::uint32_t codePoint) {
    const Index& index = TheIndex();
    if (codePoint > 0xFFFF) return {};
    const auto [first, last] = std::equal_range(index.codePoints.begin(), index.codePoints.end(),
                                                static_cast<std::uint16_t>(codePoint));
    return {index.entries.data() + (first - index.codePoints.begin()), static_cast<std::size_t>(last - first)};
}

std::vector<std::int32_t> Lookup(std::uint32_t codePoint, std::int32_t encoding) {
    TableOf(encoding);
    std::vector<std::int32_t> codes;
    for (const CodeInEncoding& entry : Lookup(codePoint)) {
        if (entry.encoding == encoding) codes.push_back(entry.code);
    }
    return codes;
}

std::size_t EntryCount(std::int32_t encoding) { return TheIndex().counts[TableOf(encoding)]; }

}  // namespace Encodings
