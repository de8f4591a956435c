/*
 * Turns values into bytes and back, with each reader consuming the fields in the order its writer
 * put them. Strings, class identifiers and buffers carry a version word after their tag, and their
 * readers reject a version other than the current one. Tags exist only while a stream is typed, so
 * writer and reader must be in the same state at each value. Derived streams supply the byte
 * transport and the count of bytes left, which bounds stored counts before memory grows with them.
 */
#include "runtime/persist/PersistStream.h"

#include "runtime/formatting/Formatting.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the persisted layout is the host's on little-endian hosts only");

// ---- type names ----

namespace PersistTypeNames {
namespace {

// A function-local static is built on the first call, so a static initialiser in another source
// file can register a name even if it runs before this file's own statics are set up.
std::map<std::uint32_t, std::string>& Table() {
    static std::map<std::uint32_t, std::string> table;  // created by the first registration
    return table;
}

struct RegisterBuiltIns {
    RegisterBuiltIns() {
        // The position in this list is the tag: "none" is 0, "std::vector" 1, "UTF8String" 21. An
        // entry inserted in the middle would shift the names of all tags after it.
        static const char* const kNames[] = {
            "none", "std::vector", "std::deque", "std::set", "set::map", "char", "unsigned char",
            "int16_t", "uint16_t", "int32_t", "uint32_t", "int64_t", "uint64_t", "float", "double",
            "bool", "ClassID", "PersistObjectVersion", "PersistTypeID", "Vector2", "Rect2",
            "UTF8String", "UTF16String", "UTF32String", "PersistMemIOBuffer", "CompressedStream",
            "DisplayList", "Spherical", "SphericalDegrees", "Vector3", "Latitude", "Longitude",
            "DegreesLatitude", "DegreesLongitude", "GraphicsMatrix", "NewMapPreferences"};
        for (std::uint32_t tag = 0; tag < std::size(kNames); ++tag) Register(tag, kNames[tag]);
    }
} gRegisterBuiltIns;

}  // namespace

// Registering a tag again replaces its name. The text is copied, so the caller's pointer need not
// stay valid.
void Register(std::uint32_t tag, const char* name) { Table()[tag] = name; }

// An unregistered tag gives "unknown" instead of an error, because TypeMismatch passes in whatever
// tag it found in the data. The lookup uses find so that it adds no entry.
UTF8String Name(std::uint32_t tag) {
    const auto& table = Table();
    const auto it = table.find(tag);
    return it == table.end() ? UTF8String("unknown") : UTF8String(it->second);
}

}  // namespace PersistTypeNames

// ---- output ----

PersistOStream::~PersistOStream() = default;

void PersistOStream::SetAttribute(const std::string& name, const std::string& value) { fAttributes[name] = value; }

// An attribute that was never set reads as an empty string, just like one set to empty. Attributes
// live in the map only and put no bytes into the stream.
std::string PersistOStream::GetAttribute(const std::string& name) const {
    const auto it = fAttributes.find(name);
    return it == fAttributes.end() ? std::string() : it->second;
}

void PersistOStream::WriteTypeTag(PersistTypeID tag) {
    if (fTyped) WriteRaw(&tag, sizeof tag);
}

namespace {

// The static type of the value fixes how many bytes are stored, so callers convert first where the
// width matters. On a typed stream WriteInt32(7) gives the int32_t tag and then 07 00 00 00; on an
// untyped one only the four value bytes.
template <class T>
PersistOStream& WritePlain(PersistOStream& s, PersistTypeID tag, T value) {
    s.WriteTypeTag(tag);
    s.WriteBytes(&value, sizeof value);
    return s;
}

}  // namespace

PersistOStream& PersistOStream::WriteChar(char v) { return WritePlain(*this, PersistTag::kChar, v); }
PersistOStream& PersistOStream::WriteUInt8(std::uint8_t v) { return WritePlain(*this, PersistTag::kUInt8, v); }
PersistOStream& PersistOStream::WriteInt16(std::int16_t v) { return WritePlain(*this, PersistTag::kInt16, v); }
PersistOStream& PersistOStream::WriteUInt16(std::uint16_t v) { return WritePlain(*this, PersistTag::kUInt16, v); }
PersistOStream& PersistOStream::WriteInt32(std::int32_t v) { return WritePlain(*this, PersistTag::kInt32, v); }
PersistOStream& PersistOStream::WriteUInt32(std::uint32_t v) { return WritePlain(*this, PersistTag::kUInt32, v); }
PersistOStream& PersistOStream::WriteInt64(std::int64_t v) { return WritePlain(*this, PersistTag::kInt64, v); }
PersistOStream& PersistOStream::WriteUInt64(std::uint64_t v) { return WritePlain(*this, PersistTag::kUInt64, v); }
PersistOStream& PersistOStream::WriteFloat(float v) { return WritePlain(*this, PersistTag::kFloat, v); }
PersistOStream& PersistOStream::WriteDouble(double v) { return WritePlain(*this, PersistTag::kDouble, v); }
PersistOStream& PersistOStream::WriteBool(bool v) {
    // Stored as one byte of 0 or 1, since the language does not fix the size of bool.
    return WritePlain(*this, PersistTag::kBool, static_cast<std::uint8_t>(v ? 1 : 0));
}
PersistOStream& PersistOStream::WriteVersion(PersistObjectVersion v) { return WritePlain(*this, PersistTag::kObjectVersion, v); }
PersistOStream& PersistOStream::WriteTypeID(PersistTypeID id) {
    // Widened to 32 bits here; ReadTypeID reads the same width and narrows it again.
    return WritePlain(*this, PersistTag::kTypeID, static_cast<std::uint32_t>(id));
}

PersistOStream& PersistOStream::WriteClassID(const ClassID& id) {
    // Checked before the first write, so a refused identifier leaves no partial record. The length
    // has to fit the single byte written below.
    if (id.size() > kMaxClassIDLength)
        throw Formatting::Exception(UTF8String("Class identifier too long to store: ^1"), UTF8String(id));
    WriteTypeTag(PersistTag::kClassID);
    WriteVersion(kPersistVersion);
    const auto length = static_cast<std::uint8_t>(id.size());
    WriteRaw(&length, 1);
    WriteRaw(id.data(), id.size());
    return *this;
}

template <class Unit>
void PersistOStream::WriteString(PersistTypeID tag, std::uint32_t header, const std::basic_string<Unit>& units) {
    WriteTypeTag(tag);
    WriteVersion(kPersistVersion);
    WriteUInt32(header);
    // Counts units, not bytes: a UTF-16 text of 3 units stores 3 and then 6 bytes. The count is a
    // fixed 8 bytes whatever the size of size_t, and unlike the header word before it, it has no
    // tag.
    const std::uint64_t count = units.size();
    WriteRaw(&count, sizeof count);
    WriteRaw(units.data(), units.size() * sizeof(Unit));
}

PersistOStream& PersistOStream::WriteUTF8String(const UTF8String& v) {
    WriteString(PersistTag::kUTF8String, v.header, v.s);
    return *this;
}
PersistOStream& PersistOStream::WriteUTF16String(const UTF16String& v) {
    WriteString(PersistTag::kUTF16String, v.header, v.s);
    return *this;
}
PersistOStream& PersistOStream::WriteUTF32String(const UTF32String& v) {
    WriteString(PersistTag::kUTF32String, v.header, v.s);
    return *this;
}

void PersistOStream::WriteHeader(PersistTypeID containerTag, std::uint64_t count, bool elementsTagged,
                                 PersistTypeID elementTag, int valueTag) {
    WriteTypeTag(containerTag);
    WriteVersion(kPersistVersion);
    WriteTypeTag(elementTag);
    // A negative valueTag means the container has no second element type, and no tag is written
    // for it. ReadHeader must be given the same choice, or it would take the count's first bytes
    // for a tag.
    if (valueTag >= 0) WriteTypeTag(static_cast<PersistTypeID>(valueTag));
    WriteRaw(&count, sizeof count);
    const std::uint8_t flag = elementsTagged ? 1 : 0;
    WriteRaw(&flag, 1);
}

PersistOStream& PersistOStream::WriteMemIOBuffer(const PersistMemIOBuffer& v) {
    WriteTypeTag(PersistTag::kMemIOBuffer);
    WriteVersion(kPersistVersion);
    // The bytes as a vector of char whose elements carry no tags: written in one piece.
    WriteHeader(PersistTag::kVector, v.fBytes.size(), false, PersistTag::kChar);
    WriteRaw(v.fBytes.data(), v.fBytes.size());
    return *this;
}

PersistOStream& PersistOStream::WriteComposite(PersistTypeID tag, const double* members, std::size_t count) {
    WriteTypeTag(tag);
    // Created after the composite's own tag, so that tag still follows the state the stream had on
    // entry. ReadComposite keeps the same order and the same guard argument; changing one side
    // alone would put the members out of step.
    TypeTagGuard guard(*this, true);
    for (std::size_t i = 0; i < count; ++i) WriteDouble(members[i]);
    return *this;
}

// ---- input ----

PersistIStream::~PersistIStream() = default;

void PersistIStream::SetAttribute(const std::string& name, const std::string& value) { fAttributes[name] = value; }

std::string PersistIStream::GetAttribute(const std::string& name) const {
    const auto it = fAttributes.find(name);
    return it == fAttributes.end() ? std::string() : it->second;
}

void PersistIStream::TypeMismatch(PersistTypeID found, PersistTypeID expected) {
    throw Formatting::Exception(UTF8String("Error reading object stream.  Found type(^1) but expected type(^2)."),
                                PersistTypeNames::Name(found), PersistTypeNames::Name(expected));
}

// The fallback for streams without an error of their own. CheckAvailable raises through this
// virtual function, so an impossible count in a file or memory stream gives the same error as
// reading past its end.
void PersistIStream::RaiseReadPastEnd() { throw Formatting::Exception("Read past end of stream"); }

void PersistIStream::RaiseUnexpectedVersion(PersistObjectVersion v) {
    // One number per byte, highest first: 0x3010002 is shown as 3.1.0.2.
    throw Formatting::Exception(
        UTF8String("Found unexpected object version ^1.^2.^3.^4.  You may need a newer version of Lumora to read this data."),
        Formatting::Unsigned(v >> 24), Formatting::Unsigned((v >> 16) & 0xFF), Formatting::Unsigned((v >> 8) & 0xFF),
        Formatting::Unsigned(v & 0xFF));
}

void PersistIStream::ExpectTypeTag(PersistTypeID tag) {
    if (!fTyped) return;
    PersistTypeID found = 0;
    ReadBytes(&found, sizeof found);
    // The wrong tag has already been consumed at this point, so the stream cannot simply be read
    // again as another type.
    if (found != tag) TypeMismatch(found, tag);
}

void PersistIStream::CheckAvailable(std::uint64_t count, std::uint64_t minBytes) {
    const std::uint64_t available = BytesAvailable();
    // Dividing avoids the overflow that count * minBytes could cause: 2^62 units of 4 bytes would
    // wrap to 0 and pass. With 10 bytes left and 4 per unit the limit is 2, so a count of 3 is
    // refused. A minBytes of 0 turns the check off.
    if (minBytes != 0 && count > available / minBytes) RaiseReadPastEnd();
}

PersistIStream& PersistIStream::ReadBool(bool& v) {
    std::uint8_t byte = 0;
    ReadValue(PersistTag::kBool, byte);
    // Any non-zero byte counts as true, not just the 1 that WriteBool stores.
    v = byte != 0;
    return *this;
}
PersistIStream& PersistIStream::ReadTypeID(PersistTypeID& id) {
    std::uint32_t word = 0;
    ReadValue(PersistTag::kTypeID, word);
    // Only the low 16 bits are kept: a stored 0x10015 reads as 21.
    id = static_cast<PersistTypeID>(word & 0xFFFF);
    return *this;
}

PersistIStream& PersistIStream::ReadClassID(ClassID& id) {
    ExpectTypeTag(PersistTag::kClassID);
    if (const PersistObjectVersion v = ReadVersion(); v != kPersistVersion) RaiseUnexpectedVersion(v);
    std::uint8_t length = 0;
    ReadBytes(&length, 1);
    // A one-byte length is at most 255, so this array holds the longest identifier; no terminator
    // is stored or needed.
    char bytes[256];
    ReadBytes(bytes, length);
    id.assign(bytes, length);
    return *this;
}

template <class Unit>
void PersistIStream::ReadString(PersistTypeID tag, std::uint32_t& header, std::basic_string<Unit>& units) {
    ExpectTypeTag(tag);
    if (const PersistObjectVersion v = ReadVersion(); v != kPersistVersion) RaiseUnexpectedVersion(v);
    std::uint32_t hdr = 0;
    ReadUInt32(hdr);
    std::uint64_t count = 0;
    ReadBytes(&count, sizeof count);
    CheckAvailable(count, sizeof(Unit));
    // Grown piece by piece as bytes arrive, so a count the stream cannot bound still allocates no
    // more than the data really delivers.
    constexpr std::uint64_t kPiece = 1u << 20;
    // Filled apart from the caller's string, so header and units change together at the end, and
    // an error on the way leaves both as they were.
    std::basic_string<Unit> temp;
    for (std::uint64_t done = 0; done < count;) {
        // Pieces are measured in units, not bytes: 2500000 units arrive as 1048576, 1048576 and
        // 402848.
        const std::uint64_t n = std::min(kPiece, count - done);
        temp.resize(static_cast<std::size_t>(done + n));
        ReadBytes(temp.data() + done, static_cast<std::size_t>(n * sizeof(Unit)));
        done += n;
    }
    header = hdr;
    units = std::move(temp);
}

PersistIStream& PersistIStream::ReadUTF8String(UTF8String& v) {
    ReadString(PersistTag::kUTF8String, v.header, v.s);
    return *this;
}
PersistIStream& PersistIStream::ReadUTF16String(UTF16String& v) {
    ReadString(PersistTag::kUTF16String, v.header, v.s);
    return *this;
}
PersistIStream& PersistIStream::ReadUTF32String(UTF32String& v) {
    ReadString(PersistTag::kUTF32String, v.header, v.s);
    return *this;
}

std::uint64_t PersistIStream::ReadHeader(PersistTypeID containerTag, PersistTypeID elementTag, int valueTag,
                                         bool& elementsTagged) {
    ExpectTypeTag(containerTag);
    if (const PersistObjectVersion v = ReadVersion(); v != kPersistVersion) RaiseUnexpectedVersion(v);
    ExpectTypeTag(elementTag);
    if (valueTag >= 0) ExpectTypeTag(static_cast<PersistTypeID>(valueTag));
    std::uint64_t count = 0;
    ReadBytes(&count, sizeof count);
    std::uint8_t flag = 0;
    ReadBytes(&flag, 1);
    elementsTagged = flag != 0;
    // The count is returned as stored, without a check against the bytes left; the caller must
    // bound it before using it, as ReadMemIOBuffer does.
    return count;
}

PersistIStream& PersistIStream::ReadMemIOBuffer(PersistMemIOBuffer& v) {
    ExpectTypeTag(PersistTag::kMemIOBuffer);
    if (const PersistObjectVersion version = ReadVersion(); version != kPersistVersion) RaiseUnexpectedVersion(version);
    bool tagged = false;
    const std::uint64_t count = ReadHeader(PersistTag::kVector, PersistTag::kChar, -1, tagged);
    // One byte per element is a lower bound that also holds when each carries a tag, so this
    // refuses no valid buffer in either form.
    CheckAvailable(count, 1);
    std::vector<std::uint8_t> bytes;
    if (tagged) {
        // A writer may give each byte its own char tag; the reader follows the stored flag.
        for (std::uint64_t i = 0; i < count; ++i) {
            char c = 0;
            ReadChar(c);
            bytes.push_back(static_cast<std::uint8_t>(c));
        }
    } else {
        constexpr std::uint64_t kPiece = 1u << 20;
        for (std::uint64_t done = 0; done < count;) {
            const std::uint64_t n = std::min(kPiece, count - done);
            bytes.resize(static_cast<std::size_t>(done + n));
            ReadBytes(bytes.data() + done, static_cast<std::size_t>(n));
            done += n;
        }
    }
    // The caller's buffer is replaced only after every byte has arrived. Sync has to follow, or
    // fData and fSize would still describe the old storage.
    v.fBytes = std::move(bytes);
    v.Sync();
    return *this;
}

PersistIStream& PersistIStream::ReadComposite(PersistTypeID tag, double* members, std::size_t count) {
    ExpectTypeTag(tag);
    TypeTagGuard guard(*this, true);
    // Members are read straight into the caller's array: if the third one fails, the first two are
    // already replaced.
    for (std::size_t i = 0; i < count; ++i) ReadDouble(members[i]);
    return *this;
}
