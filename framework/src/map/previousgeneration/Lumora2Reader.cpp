/*
 * Decodes the binary map documents front to back: ReadDocument checks the file header, then calls
 * ReadMap once per map, and ReadMap fills one MapRecord through the primitive reads of Source.
 * Source keeps its own position and tests its reads and skips against the file size taken at
 * construction. No map offsets are stored, so the order of statements in ReadMap is the layout
 * itself: a read added, dropped or moved shifts everything after it, including the maps that
 * follow. ConvertProjection completes a record last.
 */
#include "map/previousgeneration/Lumora2Reader.h"

#include "map/previousgeneration/Lumora2Projections.h"

#include "evaluation/interruption/Presets.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/files/FileAccess.h"

#include <bit>
#include <cfloat>

namespace Lumora2 {

namespace {

// Two u16 follow here, ending at 176; the 536 bytes of kRestOfHeader then lead to the first map at
// 712.
constexpr std::uint64_t kMapCountOffset = 172;
// After the count and the current index: 25 u32, 4 reals, 8, 120 and 256 bytes and a u32.
constexpr std::uint64_t kRestOfHeader = 25 * 4 + 4 * 12 + 8 + 120 + 256 + 4;
constexpr std::uint64_t kExtendedBytes = 12;
// After P5: 256 bytes, a u32, 1000 u32 and a u32.
constexpr std::uint64_t kAfterParameters = 256 + 4 + 1000 * 4 + 4;
// A kind byte, a skipped byte and four reals: 1 + 1 + 4 * 12. It must match what the entry loop
// consumes.
constexpr std::uint64_t kEntryBytes = 50;
constexpr std::uint64_t kBlockHeaderBytes = 60;
// Where a block header's data length lies: 2 bytes, 7 u16 and 2 reals before it.
constexpr std::uint64_t kBlockLengthOffset = 2 + 7 * 2 + 2 * kExtendedBytes;
constexpr std::uint64_t kTrailingItemBytes = 64 * 42;

constexpr int kExponentBias = 16383;
constexpr std::uint16_t kMaxExponent = 0x7fff;
constexpr std::uint64_t kFractionMask = 0x7fffffffffffffffULL;
constexpr std::uint64_t kQuietNaNBits = 0x7fffffffffffffffULL;

}  // namespace

// Builds the bits of the double directly, so the rounding mode has no influence. For 3.0 the
// exponent field is 16384 and the significand 0xC000000000000000: leading is 0, binary is 1, the
// double's exponent field becomes 1 + 1023 = 1024 and its fraction 2^51.
double ExtendedToDouble(const Extended& value) noexcept {
    const bool negative = (value[0] & 0x8000) != 0;
    const int exponent = value[0] & kMaxExponent;
    const std::uint64_t significand = (std::uint64_t{value[2]} << 48) | (std::uint64_t{value[3]} << 32)
                                      | (std::uint64_t{value[4]} << 16) | std::uint64_t{value[5]};
    if (exponent == kMaxExponent) {
        if ((significand & kFractionMask) != 0) return std::bit_cast<double>(kQuietNaNBits);
        return negative ? -DBL_MAX * 2 : DBL_MAX * 2;
    }
    // Must come before countl_zero, which gives 64 for zero and would make the shift below
    // undefined.
    if (significand == 0) return 0.0;
    // The value is significand * 2^(e - bias - 63), with e = 1 for the denormals of exponent 0.
    // Normalised, its leading bit stands for 2^binary.
    const int leading = std::countl_zero(significand);
    const std::uint64_t normal = significand << leading;
    const long binary = static_cast<long>(exponent == 0 ? 1 : exponent) - kExponentBias - leading;
    std::uint64_t bits = 0;
    if (binary > DBL_MAX_EXP - 1) {
        bits = std::bit_cast<std::uint64_t>(DBL_MAX);
    } else if (binary >= DBL_MIN_EXP - 1) {
        // 52 of the 63 bits below the leading one, the rest cut off.
        bits = (static_cast<std::uint64_t>(binary + DBL_MAX_EXP - 1) << 52) | ((normal << 1) >> 12);
    } else {
        // A denormal double counts units of 2^-1074: the normalised significand shifted down.
        const long down = 63 - (binary + 1074);
        // The test for 64 comes first because shifting a 64-bit value by 64 is undefined. With
        // binary -1074, down is 63 and one unit remains; with -1075 it is 64 and the value becomes
        // zero.
        bits = down >= 64 ? 0 : normal >> down;
        if (bits == 0) return 0.0;
    }
    // Only non-zero finite results get here; the zeros have returned already, so no -0.0 arises.
    if (negative) bits |= 0x8000000000000000ULL;
    return std::bit_cast<double>(bits);
}

std::shared_ptr<const IInterruption::Base> MakeInterruption(std::uint16_t code) {
    switch (code) {
    case 0: return IInterruption::MakeNil();
    case 1: return IInterruption::MakeLegacyPreset();
    case 2: return IInterruption::MakeSegmented();
    case 3: return IInterruption::MakeGoodeContinental();
    case 4: return IInterruption::MakeGoodeOceanic();
    case 5: return IInterruption::MakeMcBryde();
    case 6: return IInterruption::MakeGlobeGores(12);
    case 7: return IInterruption::MakeSinoidal();
    case 8: return IInterruption::MakeGlobeGores(24);
    default: throw Error(Error::kUnknownInterruption);
    }
}

Source::Source(File::IFileAccess& file) : fFile(file), fSize(file.GetSize()) {}

// The first test keeps the unsigned subtraction in the second from wrapping. The file pointer is
// set on each read because Skip moves only fPosition. fPosition advances last, so a read that
// throws leaves it where it was.
void Source::Read(void* destination, std::uint64_t count) {
    if (fPosition > fSize || count > fSize - fPosition) throw Error(Error::kEndOfFile);
    fFile.SetPointer(File::kSeekBegin, static_cast<std::int64_t>(fPosition));
    fFile.Read(destination, count);
    fPosition += count;
}

std::uint8_t Source::ReadByte() {
    std::uint8_t byte = 0;
    Read(&byte, 1);
    return byte;
}

std::uint16_t Source::ReadUInt16() {
    std::uint8_t bytes[2];
    Read(bytes, 2);
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

std::uint32_t Source::ReadUInt32() {
    // Read in its own statement: the operands of | have no fixed evaluation order, so two calls in
    // one expression could swap the halves.
    const std::uint32_t high = ReadUInt16();
    return (high << 16) | ReadUInt16();
}

Extended Source::ReadExtended() {
    std::uint8_t bytes[kExtendedBytes];
    Read(bytes, kExtendedBytes);
    Extended words{};
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<std::uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    return words;
}

SphericalDegrees Source::ReadExtendedPair() {
    const double latitude = ExtendedToDouble(ReadExtended());
    const double longitude = ExtendedToDouble(ReadExtended());
    return SphericalDegrees(latitude, longitude, 0);
}

std::string Source::ReadBytes(std::uint32_t count) {
    RequireItems(count, 1);
    std::string bytes(count, '\0');
    Read(bytes.data(), count);
    return bytes;
}

void Source::Skip(std::uint64_t count) {
    RequireItems(count, 1);
    fPosition += count;
}

void Source::MoveTo(std::uint64_t offset) {
    try {
        fFile.SetPointer(File::kSeekBegin, static_cast<std::int64_t>(offset));
    } catch (const std::exception&) {
        throw Error(Error::kCorrupt);
    }
    fPosition = offset;
}

void Source::Settle() { fFile.SetPointer(File::kSeekBegin, static_cast<std::int64_t>(fPosition)); }

// Divides what is left rather than multiplying count by size, which could overflow. With 120 bytes
// left and items of 50, 120 / 50 = 2, so a count of 3 is refused. size must not be zero.
void Source::RequireItems(std::uint64_t count, std::uint64_t size) const {
    if (fPosition > fSize || count > (fSize - fPosition) / size) throw Error(Error::kEndOfFile);
}

namespace {

double ReadReal(Source& source) { return ExtendedToDouble(source.ReadExtended()); }

void ReadMap(Source& source, MapRecord& map) {
    if (source.ReadUInt16() != kMapVersion) throw Error(Error::kUnknownVersion);
    source.Skip(3);
    map.flags[1] = source.ReadByte() != 0;
    source.Skip(1);
    map.flags[2] = source.ReadByte() != 0;
    map.flags[3] = source.ReadByte() != 0;
    map.flags[4] = source.ReadByte() != 0;
    map.flags[5] = source.ReadByte() != 0;
    source.Skip(1);
    map.flags[0] = source.ReadByte() != 0;
    source.Skip(1);
    map.kindCode = source.ReadByte();
    source.Skip(1);
    const std::uint16_t databaseCount = source.ReadUInt16();
    const std::uint16_t blockCount = source.ReadUInt16();
    source.Skip(2);
    const std::uint16_t projectionCode = source.ReadUInt16();
    source.Skip(4);
    map.interruption = MakeInterruption(source.ReadUInt16());

    const std::uint32_t entryCount = source.ReadUInt32();
    map.boundaryCenter = source.ReadExtendedPair();
    map.boundaryRotation = ReadReal(source);
    map.valueAt70 = ReadReal(source);
    map.graticuleSpacing1 = ReadReal(source);
    map.graticuleSpacing2 = ReadReal(source);
    map.graticuleValue = ReadReal(source);
    map.semiMinorAxis = ReadReal(source);
    map.semiMajorAxis = ReadReal(source);
    source.Skip(4 * kExtendedBytes);
    map.pageRotation = ReadReal(source);
    map.centerRotation = ReadReal(source);
    map.valueAt214 = ReadReal(source);
    map.xScale = ReadReal(source);
    map.yScale = ReadReal(source);
    map.extent1 = ReadReal(source);
    map.extent2 = ReadReal(source);
    map.extent3 = ReadReal(source);
    map.extent4 = ReadReal(source);
    map.center = source.ReadExtendedPair();
    source.Skip(4 * kExtendedBytes);
    map.valueAt370 = ReadReal(source);
    map.valueAt382 = ReadReal(source);
    source.Skip(4);
    std::array<double, 6> p{};
    for (double& value : p) value = ReadReal(source);
    source.Skip(kAfterParameters);

    // Every count is checked against the bytes left before anything is made for it, so a damaged
    // count costs neither memory nor time.
    source.RequireItems(entryCount, kEntryBytes);
    map.entries.reserve(entryCount);
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        Entry entry;
        entry.kind = source.ReadByte();
        source.Skip(1);
        for (double& value : entry.values) value = ReadReal(source);
        map.entries.push_back(entry);
    }
    source.RequireItems(blockCount, kBlockHeaderBytes);
    // All headers precede all data, so the lengths must be kept until the last header is read.
    std::vector<std::uint32_t> lengths(blockCount);
    for (std::uint32_t& length : lengths) {
        source.Skip(kBlockLengthOffset);
        length = source.ReadUInt32();
        source.Skip(kBlockHeaderBytes - kBlockLengthOffset - 4);
    }
    for (const std::uint32_t length : lengths) source.Skip(length);

    // Tested only after the entries and blocks are walked, so a file that ends within those
    // reports kEndOfFile even when this count is too high. Exactly 999 names pass.
    if (databaseCount > kMaxDatabaseNames) throw Error(Error::kTooManyDatabases);
    for (std::uint16_t i = 0; i < databaseCount; ++i) {
        const std::uint8_t length = source.ReadByte();
        map.databaseNames.emplace_back(source.ReadBytes(length));
    }
    source.Skip(kTrailingItemBytes);

    // ConvertProjection appends to this array, so it must exist first. The conversion runs last
    // because it may change the centre, page rotation or scales, which a later read would
    // overwrite.
    map.parameters = std::make_shared<ProjectionParameterArray>();
    map.projectionName = ConvertProjection(map, projectionCode, p);
}

}  // namespace

void ReadDocument(File::IFileAccess& file, std::vector<MapRecord>& maps) {
    Source source(file);
    source.MoveTo(kMapCountOffset);
    const std::uint16_t count = source.ReadUInt16();
    const std::uint16_t current = source.ReadUInt16();
    if (count > kMaxMaps) throw Error(Error::kTooManyMaps);
    // Also refuses a count of 0, for which no index is small enough. The index is only checked
    // here, not passed on.
    if (current >= count) throw Error(Error::kCurrentMapOutOfRange);
    source.Skip(kRestOfHeader);
    maps.assign(count, MapRecord());
    for (MapRecord& map : maps) ReadMap(source, map);
    // Skips move only fPosition, and a map ends with one, so the file pointer still lags behind
    // the trailing items until it is set here.
    source.Settle();
}

}  // namespace Lumora2
