#pragma once
// Documents of the program's previous generation: big-endian binary files of up to 100 maps. The
// reader walks the fixed layout into one MapRecord per map, turns the old 96-bit reals into
// doubles, the old interruption code into a scheme and the old projection code with its six reals
// into a registered name with a parameter array (Lumora2Projections.h). It knows nothing of
// documents or page items: Lumora2Maps.h turns a record into map settings and the controller's
// import (PreviousGenerationImport.h) makes the document.
//
// Layout, offsets in bytes. File header: N (u16) at 172, the current map's index (u16) at 174, the
// maps from 712. One map: version (u16, must be 2) at 0; flags 1 to 5 at 5 and 7..10, flag 0 at
// 12, the kind code (u8) at 14; the database-name count D at 16, the block count B at 18, the
// projection code at 22, the interruption code at 28 (u16 each); the entry count E (u32) at 30;
// reals (12 bytes each): boundary centre (latitude, longitude) at 34, boundary rotation 58, value
// 70, graticule spacings 1 and 2, graticule value, semi-minor and semi-major axis from 82, page
// rotation, centre rotation, value 214, x and y scale, extents 1 to 4 from 190, centre (latitude,
// longitude) at 298, values 370 and 382, P0..P5 from 398; then from 4734 the E entries of 50 bytes
// (u8 kind, a byte, 4 reals), B block headers of 60 bytes (the u32 data length L at 40), the
// blocks' data, D names (u8 length, bytes) and 64 items of 42 bytes. The next map follows.

#include "numerics/geometry/Spherical.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/exceptions/CodedError.h"

#include <array>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class ProjectionParameterArray;
namespace File {
class IFileAccess;
}
namespace IInterruption {
class Base;
}

namespace Lumora2 {

// The failures of the old format, by code; "Lumora2: unknown error" for any other code.
class Error : public lum::CodedError<Error, int> {
public:
    enum : int {
        kCorrupt = 0,
        kEndOfFile,
        kTooManyMaps,
        kCurrentMapOutOfRange,
        kTooManyDatabases,
        kUnknownVersion,
        kUnknownProjection,
        kUnknownInterruption,
    };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kCorrupt, "Lumora2: The file appears to be corrupt"},
        {kEndOfFile, "Lumora2: The file ended unexpectedly"},
        {kTooManyMaps, "Lumora2: The document claims to contain a suspiciously high number of maps"},
        {kCurrentMapOutOfRange, "Lumora2: Corrupt document? The current map is greater than the map count"},
        {kTooManyDatabases, "Lumora2: Corrupt document? The database count is too high"},
        {kUnknownVersion, "Lumora2: Corrupt document? Unknown version (must be 2)"},
        {kUnknownProjection, "Lumora2: Document contains an unknown projection"},
        {kUnknownInterruption, "Lumora2: Document contains an unknown interruption scheme"},
    };
    static constexpr const char* kUnknownText = "Lumora2: unknown error";
};

// Limits of the layout.
constexpr std::uint16_t kMaxMaps = 100;
constexpr std::uint16_t kMaxDatabaseNames = 999;
constexpr std::uint16_t kMapVersion = 2;

// One old real as six big-endian words: w0 sign (bit 15) and exponent (15 bits, bias 16383), w1
// padding (ignored), w2..w5 the 64-bit significand with its explicit integer bit.
using Extended = std::array<std::uint16_t, 6>;

// The double nearest the old real toward zero (truncation, as the old program converted): exact
// for every value a double holds; beyond the largest double the largest double, with its sign;
// below the smallest the denormal or zero that truncation gives. A significand whose integer bit
// is clear counts as written (an unnormal is not refused). A zero result is +0.0. The maximal
// exponent is an infinity when the 63 fraction bits are zero, else a quiet NaN (bits
// 0x7fffffffffffffff).
double ExtendedToDouble(const Extended& value) noexcept;

// One old entry, read and kept; used by no one.
struct Entry {
    std::uint8_t kind = 0;
    std::array<double, 4> values{};
};

// One map as the old document holds it: every double a quiet NaN until read.
struct MapRecord {
    static constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

    // Flag 0 draft quality, flag 1 the Tissot network, flags 2 and 3 pruning of the graticule
    // near the north and the south pole, flag 4 the boundary about its own centre, flag 5 that
    // boundary's outside kept.
    std::array<bool, 6> flags{};
    std::shared_ptr<const IInterruption::Base> interruption;
    // 0..255; 0 to 5 name the auxiliary latitude of an ellipsoidal map.
    std::uint8_t kindCode = 0;
    std::vector<UTF8String> databaseNames;
    std::vector<Entry> entries;
    SphericalDegrees boundaryCenter{kUnset, kUnset, 0};
    double boundaryRotation = kUnset;  // degrees
    double valueAt70 = kUnset;
    double graticuleSpacing1 = kUnset, graticuleSpacing2 = kUnset;  // degrees
    double graticuleValue = kUnset;                                 // the pruning latitude, degrees
    double semiMinorAxis = kUnset, semiMajorAxis = kUnset;          // metres
    double pageRotation = kUnset, centerRotation = kUnset;          // degrees
    double valueAt214 = kUnset;                                     // the scale, pixels per degree
    double xScale = kUnset, yScale = kUnset;
    double extent1 = kUnset, extent2 = kUnset, extent3 = kUnset, extent4 = kUnset;  // N, S, W, E degrees
    SphericalDegrees center{kUnset, kUnset, 0};
    double valueAt370 = kUnset, valueAt382 = kUnset;
    std::shared_ptr<ProjectionParameterArray> parameters;
    UTF8String projectionName;
};

// The scheme of an old interruption code: 0 none, 1 the old preset, 2 segmented, 3 Goode
// continental, 4 Goode oceanic, 5 McBryde, 6 12 globe gores, 7 sinoidal, 8 24 globe gores;
// Error 7 for any other code.
std::shared_ptr<const IInterruption::Base> MakeInterruption(std::uint16_t code);

// The primitive reads, big-endian, at the reader's position; Error 1 where the file ends first.
class Source {
public:
    explicit Source(File::IFileAccess& file);
    std::uint8_t ReadByte();
    std::uint16_t ReadUInt16();
    std::uint32_t ReadUInt32();
    Extended ReadExtended();
    // Two reals, latitude first, height 0.
    SphericalDegrees ReadExtendedPair();
    std::string ReadBytes(std::uint32_t count);
    // Moves on by `count` bytes; Error 1 past the end.
    void Skip(std::uint64_t count);
    // Moves to `offset` from the start; Error 0 when the file refuses.
    void MoveTo(std::uint64_t offset);
    // Moves the file itself to the reader's position.
    void Settle();
    // Error 1 unless `count` items of `size` bytes are left to read.
    void RequireItems(std::uint64_t count, std::uint64_t size) const;

private:
    void Read(void* destination, std::uint64_t count);

    File::IFileAccess& fFile;
    std::uint64_t fSize;
    std::uint64_t fPosition = 0;
};

// Reads every map of the file into `maps`, first sized to the file's map count of default
// records. Errors 2 and 3 come before any map is read, 5 at the start of a map, 7 at its
// interruption code, 4 after its entries and blocks, 6 after the whole map, 1 wherever the file
// ends early; the records filled before an error stay. The file is left where the last map ends.
void ReadDocument(File::IFileAccess& file, std::vector<MapRecord>& maps);

}  // namespace Lumora2
