#pragma once
// Persist-stream bytes written field by field from the stored layouts, independently of the
// classes' own writers. In a typed stream each field is its type tag (u16) and then its value; an
// untyped stream leaves the tags out. Values lie in the machine's byte order.
//
// A test area derives its own fixture to add the records it stores, naming itself as Derived so
// that every call chains: class Fixture : public StreamFixture<Fixture> { ... }.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

template <class Derived>
class StreamFixture {
public:
    using Bytes = std::vector<std::uint8_t>;

    explicit StreamFixture(bool typed = true) : fTyped(typed) {}

    // The value's bytes as they lie in memory, never tagged.
    template <class T>
    Derived& Raw(T v) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        fBytes.insert(fBytes.end(), p, p + sizeof v);
        return Self();
    }
    Derived& Append(const std::string& bytes) {
        fBytes.insert(fBytes.end(), bytes.begin(), bytes.end());
        return Self();
    }
    Derived& Append(const Bytes& bytes) {
        fBytes.insert(fBytes.end(), bytes.begin(), bytes.end());
        return Self();
    }
    // A type tag; nothing in an untyped stream.
    Derived& Tag(std::uint16_t tag) {
        if (fTyped) Raw(tag);
        return Self();
    }
    Derived& U8(std::uint8_t v) { return Raw(v); }
    Derived& U16(std::uint16_t v) { return Tag(8).Raw(v); }
    Derived& I32(std::int32_t v) { return Tag(9).Raw(v); }
    Derived& U32(std::uint32_t v) { return Tag(10).Raw(v); }
    Derived& Double(double v) { return Tag(14).Raw(v); }
    // Any byte, so that a test can store one that is neither 0 nor 1.
    Derived& Bool(std::uint8_t byte) { return Tag(15).Raw(byte); }
    Derived& Version(std::uint32_t v = 0x3000000) { return Tag(17).Raw(v); }
    // The class identifier form: tag 16, version, length byte, bytes.
    Derived& ClassID(const std::string& id) {
        Tag(16).Version().Raw(static_cast<std::uint8_t>(id.size()));
        return Append(id);
    }
    // The UTF8String form: tag 21, version, header (u32), 8-byte length, bytes.
    Derived& Text(const std::string& text, std::uint32_t header = 0) {
        Tag(21).Version().U32(header).Raw(static_cast<std::uint64_t>(text.size()));
        return Append(text);
    }
    const Bytes& bytes() const { return fBytes; }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }

    bool fTyped;
    Bytes fBytes;
};

// The committed fixture file at `path` (in a test's data folder); with LUM_WRITE_FIXTURES set in
// the environment it is first written from `bytes`.
inline std::vector<std::uint8_t> Committed(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (std::getenv("LUM_WRITE_FIXTURES")) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
