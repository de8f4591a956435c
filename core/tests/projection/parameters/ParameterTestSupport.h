#pragma once
// Byte fixtures and stream helpers for the parameter tests. Fixture writes stored bodies field by
// field from the layout tables, independently of the classes' own writers.

#include "runtime/persist/IPersistable.h"
#include "runtime/persist/PersistMemStream.h"

#include "StreamFixture.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ParameterTest {

using Bytes = std::vector<std::uint8_t>;

class Fixture : public StreamFixture<Fixture> {
public:
    explicit Fixture(bool typed) : StreamFixture(typed) {}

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
