#pragma once
// The label typesetting database: a line-oriented text of stylesheets and place names.
//
//   Lumora Typesetting Data Base Version 1       (the header, at the very first character)
//   : a comment line, anywhere
//   % 7 "Helvetica" 9.5 3 0 100 100 0 0.5       (ID, font, size, style bits, C M Y K, spacing)
//   -0.1278 51.5074 "London" 9 12 \ 12 0 0     (longitude, latitude, name, placement, name
//                                               stylesheet, marker, marker stylesheet, extras)
//
// The text is normalised by its byte-order mark first. Lines end at CR or LF; runs of them make
// no empty lines. Blanks are spaces and tabs. Style lines come first; every later line that is
// not a comment is a toponym, whose fields from the placement on may be left off from the right
// and then repeat those of the line before. Toponyms are not stored: the source parses one line
// per call, so a database costs its text plus its stylesheets.
//
// Numbers: unsigned integers are digits only, at most 4294967295 (error 10 above). Decimals are
// an optional '-', an optional integer part and an optional '.' with fraction digits; the
// fraction digits are read as one unsigned integer too, so a fraction whose digits exceed
// 4294967295 (which takes at least 10 digits) is refused with error 10.

#include "mapdata/typeset/TypesetError.h"
#include "numerics/geometry/Spherical.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/files/FileAccess.h"

#include <sparsehash/sparse_hash_map>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace Typeset {

// The stylesheet ID of toponyms in a database that defines none.
constexpr std::uint32_t kNoStylesheet = 4294967295u;

// The first text of every typesetting database.
constexpr std::string_view kHeader = "Lumora Typesetting Data Base Version 1";

struct Style {
    std::uint32_t stylesheetID = 0;
    UTF8String fontName;           // the font's PostScript name
    double size = 0;               // not negative
    std::uint32_t fontStyleFlags = 0;  // see FontStyleFlags
    // Percentages 0..100 of the text colour; a value above 255 in the file keeps its low 8 bits.
    std::uint8_t cyan = 0, magenta = 0, yellow = 0, black = 0;
    double letterSpacing = 0;      // extra advance between characters
};

struct Toponym {
    Spherical location;            // radians, height 0; no range enforced
    UTF8String name;               // may be empty
    std::int32_t placement = 3;    // 0..9: where the name stands relative to the location
    std::uint32_t nameStylesheetID = kNoStylesheet;
    UTF8String marker;             // drawn centred on the location; empty for none, "\" a dot
    std::uint32_t markerStylesheetID = kNoStylesheet;
    double extra1 = 0, extra2 = 0; // kept, not used
};

// Lines of a file read through 256-byte blocks: each call gives the next line without its end,
// skipping runs of CR and LF, so no line is empty; the empty text means the end of the file.
class LineReader {
public:
    explicit LineReader(std::shared_ptr<File::IFileAccess> file);

    // The pushed-back line, if one waits; else the next line. A line is cut at a block boundary
    // once it holds `limit` bytes or more, its rest coming back as the next line.
    void ReadLine(UTF8String& line, std::size_t limit = std::numeric_limits<std::size_t>::max());
    // The next ReadLine gives `line` again.
    void PushBack(const UTF8String& line);

private:
    static constexpr std::size_t kBlockSize = 256;

    std::shared_ptr<File::IFileAccess> fFile;
    char fBlock[kBlockSize];
    std::size_t fPosition = kBlockSize;
    std::size_t fLength = kBlockSize;
    std::uint64_t fConsumed = 0;
    std::uint64_t fSize;
    UTF8String fPushedBack;
    bool fHasPushedBack = false;
};

// The toponyms of a database in file order; parses one line per call.
class NextTypeset {
public:
    virtual ~NextTypeset() = default;
    // Fills `toponym` with the next toponym line and returns true; false at the end of the file
    // (`toponym` then holds the last toponym again). Throws Error for a malformed line, which is
    // consumed without changing the fields the next line inherits.
    virtual bool Next(Toponym& toponym) = 0;
};

class Database {
public:
    // Loads the file: the header, then the style lines. Throws Error (0 when the file is not a
    // typesetting database, 2 when a UTF-16 byte-order mark stands before bytes that are not
    // UTF-16, or the code of a bad style line) and what the file layer throws.
    explicit Database(const UTF8String& fileName);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The style stored under the ID; Error 1 when the database defines none.
    const Style& Stylesheet(std::uint32_t stylesheetID) const;
    // The toponym source made by loading. It reads the lines once, cannot be rewound, and must
    // not be used after this database is gone.
    std::shared_ptr<NextTypeset> Toponyms() const { return fToponyms; }

    bool HasStylesheet(std::uint32_t stylesheetID) const { return fStyles.find(stylesheetID) != fStyles.end(); }
    // The smallest stylesheet ID defined; kNoStylesheet when there is none.
    std::uint32_t SmallestStylesheetID() const;

private:
    google::sparse_hash_map<std::uint32_t, Style> fStyles;
    std::shared_ptr<NextTypeset> fToponyms;
    std::shared_ptr<LineReader> fLineReader;
    std::shared_ptr<File::ReadOnlyMemFile> fMemFile;
    std::string fText;
};

// Whether the file begins with the header (after its byte-order mark): the first 256 bytes, cut
// back to whole characters, are looked at. A missing or empty file, or one whose UTF-16 mark
// stands before bytes that are not UTF-16, gives false; a file that exists but cannot be read
// throws Error 3.
bool IsTypesetDatabase(const UTF8String& fileName);

// "Lumora typeset": the format's name as the database dialogs show it.
UTF8String FormatName();

// Field readers over one line, from `position`, which they advance.
// Digits as an unsigned 32-bit integer: Error 12 without a digit, 10 above 4294967295.
std::uint32_t ReadUnsigned(std::string_view line, std::size_t& position);
// A decimal number (see above): Error 13 at the end of the line (also right after a '-'), 14 for
// a '-' when `noMinus`. Another character ends the number without being consumed.
double ReadDecimal(std::string_view line, std::size_t& position, bool noMinus);
// A run of blanks: Error 5 at the end of the line, 11 at a character that is not a blank.
void RequireBlanks(std::string_view line, std::size_t& position);
// The flags of the style bits 1, 2, 4, 8 and 16: 0x2, 0x4, 0x10, 0x100 and 0x10000, combined.
std::uint32_t FontStyleFlags(std::uint32_t bits);

}  // namespace Typeset
