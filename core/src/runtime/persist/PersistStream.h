#pragma once
// The typed binary streams through which everything the program stores travels. Values are
// little-endian, unpadded; while a stream's fTyped is true every typed value is preceded by its
// 16-bit type tag, and a reader that meets another tag stops with an error rather than misread
// the rest. Versioned records start with a 32-bit version word (0x3000000 for a first layout).
//
// Reading outside input is safe: a length or count read from the stream never allocates more
// than the stream can still deliver; a bad one ends in the stream's own read-past-end error.

#include "runtime/encoding/UTFString.h"
#include "runtime/persist/ClassID.h"
#include "runtime/persist/PersistMemIOBuffer.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using PersistTypeID = std::uint16_t;
using PersistObjectVersion = std::uint32_t;

// The first layout of every record; revised layouts add a small number.
constexpr PersistObjectVersion kPersistVersion = 0x3000000;

// Type tags: the value types the streams know, as stored in typed streams.
namespace PersistTag {
enum : PersistTypeID {
    kNone = 0, kVector = 1, kDeque = 2, kSet = 3, kMap = 4,
    kChar = 5, kUInt8 = 6, kInt16 = 7, kUInt16 = 8, kInt32 = 9, kUInt32 = 10, kInt64 = 11, kUInt64 = 12,
    kFloat = 13, kDouble = 14, kBool = 15, kClassID = 16, kObjectVersion = 17, kTypeID = 18,
    kVector2 = 19, kRect2 = 20, kUTF8String = 21, kUTF16String = 22, kUTF32String = 23,
    kMemIOBuffer = 24, kCompressedStream = 25, kDisplayList = 26, kSpherical = 27,
    kSphericalDegrees = 28, kVector3 = 29, kLatitude = 30, kLongitude = 31, kDegreesLatitude = 32,
    kDegreesLongitude = 33, kGraphicsMatrix = 34, kNewMapPreferences = 35,
};
}  // namespace PersistTag

// The names of type tags, shown in error messages. Filled before main; read-only afterwards.
namespace PersistTypeNames {
// Records `name` for `tag`, replacing an earlier name.
void Register(std::uint32_t tag, const char* name);
// The registered name, or "unknown".
UTF8String Name(std::uint32_t tag);
}  // namespace PersistTypeNames

class PersistOStream;
class PersistIStream;

// How one value type travels in containers: its tag, whether container elements of it carry
// their own tags (the elements-tagged byte), and its typed writer and reader. Records that persist
// themselves specialise this with tag 0 and kElementsTagged true.
template <class T, class Enable = void>
struct PersistTraits;

class PersistOStream {
public:
    PersistOStream() = default;
    PersistOStream(const PersistOStream&) = delete;
    PersistOStream& operator=(const PersistOStream&) = delete;
    virtual ~PersistOStream();

    // Appends n raw bytes.
    virtual void WriteBytes(const void* data, std::size_t n) = 0;
    virtual bool IsCompressing() const { return false; }
    virtual void SetAttribute(const std::string& name, const std::string& value);
    // The attribute's value, or empty text.
    virtual std::string GetAttribute(const std::string& name) const;

    // The tag of the next value, only while fTyped.
    void WriteTypeTag(PersistTypeID tag);

    PersistOStream& WriteChar(char value);
    PersistOStream& WriteUInt8(std::uint8_t value);
    PersistOStream& WriteInt16(std::int16_t value);
    PersistOStream& WriteUInt16(std::uint16_t value);
    PersistOStream& WriteInt32(std::int32_t value);
    PersistOStream& WriteUInt32(std::uint32_t value);
    PersistOStream& WriteInt64(std::int64_t value);
    PersistOStream& WriteUInt64(std::uint64_t value);
    PersistOStream& WriteFloat(float value);
    PersistOStream& WriteDouble(double value);
    PersistOStream& WriteBool(bool value);  // 1 or 0
    // Tag 16, version word 0x3000000, one length byte, the bytes. An identifier longer than 255
    // bytes cannot be stored and throws Formatting::Exception.
    PersistOStream& WriteClassID(const ClassID& id);
    PersistOStream& WriteVersion(PersistObjectVersion version);
    PersistOStream& WriteTypeID(PersistTypeID id);  // widened to 4 bytes
    // Tag, version word, the header as a uint32, the unit count as raw 8 bytes, the units.
    PersistOStream& WriteUTF8String(const UTF8String& value);
    PersistOStream& WriteUTF16String(const UTF16String& value);
    PersistOStream& WriteUTF32String(const UTF32String& value);
    // Version word, then the bytes as a vector of char.
    PersistOStream& WriteMemIOBuffer(const PersistMemIOBuffer& value);
    // A composite of doubles (plane and spherical points, rectangles, angles, matrices): the
    // composite's tag, then the members as untagged doubles. The geometry types of the numerics
    // write themselves through this with their own tags (19, 20, 27..34; see
    // numerics/geometry/PersistGeometry.h).
    PersistOStream& WriteComposite(PersistTypeID tag, const double* members, std::size_t count);

    // Containers: header (tag, version, element tag(s), raw count, elements-tagged byte), then the
    // elements in container order.
    template <class T, class A> PersistOStream& WriteVector(const std::vector<T, A>& v) { return WriteSequence(PersistTag::kVector, v); }
    template <class T, class A> PersistOStream& WriteDeque(const std::deque<T, A>& v) { return WriteSequence(PersistTag::kDeque, v); }
    template <class T, class C, class A> PersistOStream& WriteSet(const std::set<T, C, A>& v) { return WriteSequence(PersistTag::kSet, v); }
    template <class K, class V, class C, class A> PersistOStream& WriteMap(const std::map<K, V, C, A>& m);
    // The sequence layout under the caller's container tag (WriteVector is this with tag 1).
    template <class Container> PersistOStream& WriteSequence(PersistTypeID tag, const Container& c);

    // Saves fTyped and clears it when `suppress`; restores it on every exit from the scope.
    class TypeTagGuard {
    public:
        TypeTagGuard(PersistOStream& stream, bool suppress) : fStream(stream), fSaved(stream.fTyped) {
            if (suppress) stream.fTyped = false;
        }
        ~TypeTagGuard() { fStream.fTyped = fSaved; }
        TypeTagGuard(const TypeTagGuard&) = delete;
        TypeTagGuard& operator=(const TypeTagGuard&) = delete;
    private:
        PersistOStream& fStream;
        bool fSaved;
    };

    bool fTyped = true;

protected:
    std::map<std::string, std::string> fAttributes;

private:
    template <class Unit> void WriteString(PersistTypeID tag, std::uint32_t header, const std::basic_string<Unit>& units);
    void WriteRaw(const void* data, std::size_t n) { WriteBytes(data, n); }
    void WriteHeader(PersistTypeID containerTag, std::uint64_t count, bool elementsTagged,
                     PersistTypeID elementTag, int valueTag = -1);
};

class PersistIStream {
public:
    PersistIStream() = default;
    PersistIStream(const PersistIStream&) = delete;
    PersistIStream& operator=(const PersistIStream&) = delete;
    virtual ~PersistIStream();

    // Exactly n raw bytes or an exception (the concrete stream's read error).
    virtual void ReadBytes(void* destination, std::size_t n) = 0;
    virtual bool AtEnd() = 0;
    virtual void SetAttribute(const std::string& name, const std::string& value);
    virtual std::string GetAttribute(const std::string& name) const;
    // Throws Formatting::Exception "Error reading object stream.  Found type(^1) but expected
    // type(^2)." with the two tags' names.
    [[noreturn]] virtual void TypeMismatch(PersistTypeID found, PersistTypeID expected);
    // An upper bound of the bytes this stream can still deliver; the maximum when unknown.
    // Lengths and counts read from the stream are checked against it before any allocation.
    virtual std::uint64_t BytesAvailable() { return std::numeric_limits<std::uint64_t>::max(); }
    // Throws the stream's own read-past-end error; used when a stored length or count promises
    // more bytes than BytesAvailable.
    [[noreturn]] virtual void RaiseReadPastEnd();

    // Nothing when !fTyped; otherwise reads a tag and calls TypeMismatch when it is not `tag`.
    void ExpectTypeTag(PersistTypeID tag);
    // Bytes wait in memory to be read (so AtEnd is false), told without a call: lets a loop over
    // many small values ask AtEnd only when a buffer runs dry.
    bool HasBufferedBytes() const { return fNext < fLimit; }

    PersistIStream& ReadChar(char& v) { return ReadValue(PersistTag::kChar, v); }
    PersistIStream& ReadUInt8(std::uint8_t& v) { return ReadValue(PersistTag::kUInt8, v); }
    PersistIStream& ReadInt16(std::int16_t& v) { return ReadValue(PersistTag::kInt16, v); }
    PersistIStream& ReadUInt16(std::uint16_t& v) { return ReadValue(PersistTag::kUInt16, v); }
    PersistIStream& ReadInt32(std::int32_t& v) { return ReadValue(PersistTag::kInt32, v); }
    PersistIStream& ReadUInt32(std::uint32_t& v) { return ReadValue(PersistTag::kUInt32, v); }
    PersistIStream& ReadInt64(std::int64_t& v) { return ReadValue(PersistTag::kInt64, v); }
    PersistIStream& ReadUInt64(std::uint64_t& v) { return ReadValue(PersistTag::kUInt64, v); }
    PersistIStream& ReadFloat(float& v) { return ReadValue(PersistTag::kFloat, v); }
    PersistIStream& ReadDouble(double& v) { return ReadValue(PersistTag::kDouble, v); }
    PersistIStream& ReadBool(bool& value);  // any byte but 0 is true
    // The identifier's version word must be 0x3000000 (else the version error).
    PersistIStream& ReadClassID(ClassID& id);
    // Reads a version word; judging it is the caller's business (RaiseUnexpectedVersion).
    PersistIStream& ReadVersion(PersistObjectVersion& v) { return ReadValue(PersistTag::kObjectVersion, v); }
    PersistObjectVersion ReadVersion() {
        PersistObjectVersion v = 0;
        ReadValue(PersistTag::kObjectVersion, v);
        return v;
    }
    PersistIStream& ReadTypeID(PersistTypeID& id);  // keeps the low 16 bits of the word
    PersistIStream& ReadUTF8String(UTF8String& value);
    PersistIStream& ReadUTF16String(UTF16String& value);
    PersistIStream& ReadUTF32String(UTF32String& value);
    PersistIStream& ReadMemIOBuffer(PersistMemIOBuffer& value);
    // The counterpart of WriteComposite: `count` doubles into `members` as they are read.
    PersistIStream& ReadComposite(PersistTypeID tag, double* members, std::size_t count);

    // Throws Formatting::Exception "Found unexpected object version ^1.^2.^3.^4.  You may need a
    // newer version of Lumora to read this data." with the word's bytes, most significant first.
    [[noreturn]] static void RaiseUnexpectedVersion(PersistObjectVersion version);

    // Containers replace the destination's contents. Elements equal to an earlier one (sets, map
    // keys) are dropped. On failure the container holds what was read so far.
    template <class T, class A> PersistIStream& ReadVector(std::vector<T, A>& v) { return ReadSequence(PersistTag::kVector, v); }
    template <class T, class A> PersistIStream& ReadDeque(std::deque<T, A>& v) { return ReadSequence(PersistTag::kDeque, v); }
    template <class T, class C, class A> PersistIStream& ReadSet(std::set<T, C, A>& v);
    template <class K, class V, class C, class A> PersistIStream& ReadMap(std::map<K, V, C, A>& m);
    // The sequence layout under the caller's container tag (ReadVector is this with tag 1).
    template <class Container> PersistIStream& ReadSequence(PersistTypeID tag, Container& c);

    class TypeTagGuard {
    public:
        TypeTagGuard(PersistIStream& stream, bool suppress) : fStream(stream), fSaved(stream.fTyped) {
            if (suppress) stream.fTyped = false;
        }
        ~TypeTagGuard() { fStream.fTyped = fSaved; }
        TypeTagGuard(const TypeTagGuard&) = delete;
        TypeTagGuard& operator=(const TypeTagGuard&) = delete;
    private:
        PersistIStream& fStream;
        bool fSaved;
    };

    bool fTyped = true;

protected:
    std::map<std::string, std::string> fAttributes;
    // Bytes the typed readers may take directly, without a call: [fNext, fLimit). A stream that
    // holds its bytes in memory points these at them and advances fNext in its ReadBytes too;
    // any other leaves them empty, and every value then goes through ReadBytes.
    const std::uint8_t* fNext = nullptr;
    const std::uint8_t* fLimit = nullptr;

private:
    // One typed value: its tag (while fTyped), then its bytes. Read in place when the whole value
    // lies in [fNext, fLimit), else through ExpectTypeTag and ReadBytes, which report a wrong tag
    // before a short stream.
    template <class T>
    PersistIStream& ReadValue(PersistTypeID tag, T& value) {
        const std::size_t need = (fTyped ? sizeof(PersistTypeID) : 0) + sizeof(T);
        if (static_cast<std::size_t>(fLimit - fNext) < need) {
            ExpectTypeTag(tag);
            ReadBytes(&value, sizeof value);
            return *this;
        }
        if (fTyped) {
            PersistTypeID found;
            std::memcpy(&found, fNext, sizeof found);
            fNext += sizeof found;
            if (found != tag) TypeMismatch(found, tag);
        }
        std::memcpy(&value, fNext, sizeof value);
        fNext += sizeof value;
        return *this;
    }
    template <class Unit> void ReadString(PersistTypeID tag, std::uint32_t& header, std::basic_string<Unit>& units);
    // Reads the container header; returns the count and whether elements carry tags.
    std::uint64_t ReadHeader(PersistTypeID containerTag, PersistTypeID elementTag, int valueTag, bool& elementsTagged);
    // Refuses a count of elements each at least `minBytes` long that the stream cannot hold.
    void CheckAvailable(std::uint64_t count, std::uint64_t minBytes);
};

// ---- element traits ----

// Traits of a value type whose typed writer and reader are members of the streams.
template <PersistTypeID Tag, bool ElementsTagged, std::uint64_t MinBytes, auto Writer, auto Reader>
struct PersistMemberTraits {
    static constexpr PersistTypeID kTag = Tag;
    static constexpr bool kElementsTagged = ElementsTagged;
    // The fewest bytes one element takes without tags; bounds a count read from a stream.
    static constexpr std::uint64_t kMinBytes = MinBytes;
    template <class T> static void Write(PersistOStream& s, const T& v) { (s.*Writer)(v); }
    template <class T> static void Read(PersistIStream& s, T& v) { (s.*Reader)(v); }
};

template <> struct PersistTraits<char>
    : PersistMemberTraits<PersistTag::kChar, false, 1, &PersistOStream::WriteChar, &PersistIStream::ReadChar> {};
template <> struct PersistTraits<std::uint8_t>
    : PersistMemberTraits<PersistTag::kUInt8, false, 1, &PersistOStream::WriteUInt8, &PersistIStream::ReadUInt8> {};
template <> struct PersistTraits<std::int16_t>
    : PersistMemberTraits<PersistTag::kInt16, false, 2, &PersistOStream::WriteInt16, &PersistIStream::ReadInt16> {};
template <> struct PersistTraits<std::uint16_t>
    : PersistMemberTraits<PersistTag::kUInt16, false, 2, &PersistOStream::WriteUInt16, &PersistIStream::ReadUInt16> {};
template <> struct PersistTraits<std::int32_t>
    : PersistMemberTraits<PersistTag::kInt32, false, 4, &PersistOStream::WriteInt32, &PersistIStream::ReadInt32> {};
template <> struct PersistTraits<std::uint32_t>
    : PersistMemberTraits<PersistTag::kUInt32, false, 4, &PersistOStream::WriteUInt32, &PersistIStream::ReadUInt32> {};
template <> struct PersistTraits<std::int64_t>
    : PersistMemberTraits<PersistTag::kInt64, false, 8, &PersistOStream::WriteInt64, &PersistIStream::ReadInt64> {};
template <> struct PersistTraits<std::uint64_t>
    : PersistMemberTraits<PersistTag::kUInt64, false, 8, &PersistOStream::WriteUInt64, &PersistIStream::ReadUInt64> {};
template <> struct PersistTraits<float>
    : PersistMemberTraits<PersistTag::kFloat, false, 4, &PersistOStream::WriteFloat, &PersistIStream::ReadFloat> {};
template <> struct PersistTraits<double>
    : PersistMemberTraits<PersistTag::kDouble, false, 8, &PersistOStream::WriteDouble, &PersistIStream::ReadDouble> {};
template <> struct PersistTraits<bool>
    : PersistMemberTraits<PersistTag::kBool, false, 1, &PersistOStream::WriteBool, &PersistIStream::ReadBool> {};
template <> struct PersistTraits<UTF8String>
    : PersistMemberTraits<PersistTag::kUTF8String, true, 16, &PersistOStream::WriteUTF8String, &PersistIStream::ReadUTF8String> {};
template <> struct PersistTraits<UTF16String>
    : PersistMemberTraits<PersistTag::kUTF16String, true, 16, &PersistOStream::WriteUTF16String, &PersistIStream::ReadUTF16String> {};
template <> struct PersistTraits<UTF32String>
    : PersistMemberTraits<PersistTag::kUTF32String, true, 16, &PersistOStream::WriteUTF32String, &PersistIStream::ReadUTF32String> {};
template <> struct PersistTraits<PersistMemIOBuffer>
    : PersistMemberTraits<PersistTag::kMemIOBuffer, true, 17, &PersistOStream::WriteMemIOBuffer, &PersistIStream::ReadMemIOBuffer> {};
// ---- container templates ----

template <class Container>
PersistOStream& PersistOStream::WriteSequence(PersistTypeID tag, const Container& c) {
    using Traits = PersistTraits<typename Container::value_type>;
    WriteHeader(tag, c.size(), Traits::kElementsTagged, Traits::kTag);
    TypeTagGuard guard(*this, !Traits::kElementsTagged);
    for (const auto& element : c) Traits::Write(*this, element);
    return *this;
}

template <class K, class V, class C, class A>
PersistOStream& PersistOStream::WriteMap(const std::map<K, V, C, A>& m) {
    using KT = PersistTraits<K>;
    using VT = PersistTraits<V>;
    constexpr bool tagged = KT::kElementsTagged || VT::kElementsTagged;
    WriteHeader(PersistTag::kMap, m.size(), tagged, KT::kTag, VT::kTag);
    TypeTagGuard guard(*this, !tagged);
    for (const auto& [key, value] : m) {
        KT::Write(*this, key);
        VT::Write(*this, value);
    }
    return *this;
}

template <class Container>
PersistIStream& PersistIStream::ReadSequence(PersistTypeID tag, Container& c) {
    using T = typename Container::value_type;
    using Traits = PersistTraits<T>;
    bool tagged = false;
    const std::uint64_t count = ReadHeader(tag, Traits::kTag, -1, tagged);
    CheckAvailable(count, Traits::kMinBytes);
    c.clear();
    TypeTagGuard guard(*this, !tagged);
    for (std::uint64_t i = 0; i < count; ++i) {
        // Appended once whole, so an element that fails to read leaves no entry behind.
        T element{};
        Traits::Read(*this, element);
        c.push_back(std::move(element));
    }
    return *this;
}

template <class T, class C, class A>
PersistIStream& PersistIStream::ReadSet(std::set<T, C, A>& s) {
    using Traits = PersistTraits<T>;
    bool tagged = false;
    const std::uint64_t count = ReadHeader(PersistTag::kSet, Traits::kTag, -1, tagged);
    CheckAvailable(count, Traits::kMinBytes);
    s.clear();
    TypeTagGuard guard(*this, !tagged);
    for (std::uint64_t i = 0; i < count; ++i) {
        T element{};
        Traits::Read(*this, element);
        s.insert(std::move(element));
    }
    return *this;
}

template <class K, class V, class C, class A>
PersistIStream& PersistIStream::ReadMap(std::map<K, V, C, A>& m) {
    using KT = PersistTraits<K>;
    using VT = PersistTraits<V>;
    bool tagged = false;
    const std::uint64_t count = ReadHeader(PersistTag::kMap, KT::kTag, VT::kTag, tagged);
    CheckAvailable(count, KT::kMinBytes + VT::kMinBytes);
    m.clear();
    TypeTagGuard guard(*this, !tagged);
    for (std::uint64_t i = 0; i < count; ++i) {
        K key{};
        V value{};
        KT::Read(*this, key);
        VT::Read(*this, value);
        m.emplace(std::move(key), std::move(value));
    }
    return *this;
}
