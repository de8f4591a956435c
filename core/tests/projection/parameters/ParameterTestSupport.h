#pragma once
// Byte fixtures and stream helpers for the parameter tests. Fixture writes stored bodies field by
// field from the layout tables, independently of the classes' own writers.

#include "runtime/persist/IPersistable.h"
#include "runtime/persist/PersistMemStream.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ParameterTest {

using Bytes = std::vector<std::uint8_t>;

class Fixture {
public:
    explicit Fixture(bool typed) : fTyped(typed) {}

    // A type tag, present only in a typed fixture.
    Fixture& Tag(std::uint16_t tag) {
        if (fTyped) Raw(tag);
        return *this;
    }
    Fixture& U8(std::uint8_t v) { return Raw(v); }
    Fixture& U16(std::uint16_t v) { return Tag(8).Raw(v); }
    Fixture& I32(std::int32_t v) { return Tag(9).Raw(v); }
    Fixture& U32(std::uint32_t v) { return Tag(10).Raw(v); }
    Fixture& Double(double v) { return Tag(14).Raw(v); }
    Fixture& Bool(std::uint8_t byte) { return Tag(15).Raw(byte); }
    Fixture& Version(std::uint32_t v = 0x3000000) { return Tag(17).Raw(v); }
    // The UTF8String form: tag 21, version, header (u32), 8-byte length, bytes.
    Fixture& Text(const std::string& text, std::uint32_t header = 0) {
        Tag(21).Version().U32(header).Raw(static_cast<std::uint64_t>(text.size()));
        return Append(text);
    }
    // The class identifier form: tag 16, version, length byte, bytes.
    Fixture& ClassID(const std::string& id) {
        Tag(16).Version().Raw(static_cast<std::uint8_t>(id.size()));
        return Append(id);
    }
    // A name list: container tag 1, version, element tag 21, 8-byte count, flag byte 1, texts.
    Fixture& Names(const std::vector<std::string>& names) {
        Tag(1).Version().Tag(21).Raw(static_cast<std::uint64_t>(names.size())).Raw(std::uint8_t{1});
        for (const std::string& name : names) Text(name);
        return *this;
    }
    // The common part of a value and its kind's version word.
    Fixture& ValueStart(std::uint16_t kind, const std::string& label) {
        return Version().U16(kind).Text(label).Version();
    }
    // A filter of this file's kind: its identifier and the one-word body.
    Fixture& Filter(const std::string& id) { return ClassID(id).Version(); }

    template <class T>
    Fixture& Raw(T v) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        fBytes.insert(fBytes.end(), p, p + sizeof v);
        return *this;
    }
    Fixture& Append(const std::string& bytes) {
        fBytes.insert(fBytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Fixture& Append(const Bytes& bytes) {
        fBytes.insert(fBytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    const Bytes& bytes() const { return fBytes; }

private:
    bool fTyped;
    Bytes fBytes;
};

inline Bytes Written(const std::function<void(PersistOStream&)>& write, bool typed) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        out.fTyped = typed;
        write(out);
    }
    return buffer.fBytes;
}

// The object with its class identifier, as a holder writes it.
inline Bytes WrittenWithID(const IPersistable& object, bool typed) {
    return Written([&](PersistOStream& s) { object.WriteWithClassID(s); }, typed);
}

// Reads one object back through the class registry; the whole input must be consumed.
template <class T>
std::unique_ptr<T> ReadBack(const Bytes& bytes, bool typed) {
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    in.fTyped = typed;
    std::unique_ptr<IPersistable> object(IPersistable::ConstructFromStream(in));
    if (!in.AtEnd()) return nullptr;
    auto* typedObject = dynamic_cast<T*>(object.get());
    if (!typedObject) return nullptr;
    object.release();
    return std::unique_ptr<T>(typedObject);
}

// The text of the exception that reading throws, or "no error".
inline std::string ErrorOf(const Bytes& bytes, bool typed, const std::function<void(PersistIStream&)>& read) {
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    in.fTyped = typed;
    try {
        read(in);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// The error of reading one object through the class registry.
inline std::string ConstructError(const Bytes& bytes, bool typed) {
    return ErrorOf(bytes, typed, [](PersistIStream& s) { std::unique_ptr<IPersistable> o(IPersistable::ConstructFromStream(s)); });
}

inline const std::string kVersionError =
    "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data.";
inline const std::string kReadPastEnd = "Read past end of memory stream";

// Overwrites 4 bytes at `at` with `word`.
inline Bytes Patched(Bytes bytes, std::size_t at, std::uint32_t word) {
    std::memcpy(bytes.data() + at, &word, 4);
    return bytes;
}

}  // namespace ParameterTest
