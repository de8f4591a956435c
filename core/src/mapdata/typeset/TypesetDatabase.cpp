#include "mapdata/typeset/TypesetDatabase.h"

#include "runtime/encoding/Encodings.h"
#include "runtime/files/FileException.h"
#include "runtime/files/Folders.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace Typeset {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

void SkipBlanks(std::string_view line, std::size_t& position) {
    while (position < line.size() && IsBlank(line[position])) ++position;
}

// Whether nothing but blanks is left: the line may end after any optional field.
bool AtLineEnd(std::string_view line, std::size_t position) {
    SkipBlanks(line, position);
    return position == line.size();
}

// 10^n, exact up to 10^22.
double PowerOfTen(std::size_t n) {
    static const std::array<double, 23> kExact = [] {
        std::array<double, 23> table{};
        double p = 1;
        for (double& entry : table) {
            entry = p;
            p *= 10;
        }
        return table;
    }();
    return n < kExact.size() ? kExact[n] : std::pow(10.0, static_cast<double>(n));
}

// The text between a double quote at `position` and the next one (or the end of the line),
// moving past the closing quote. Throws `notQuoted` when no quote stands at `position`.
std::string_view ReadQuoted(std::string_view line, std::size_t& position, Errors notQuoted) {
    if (position >= line.size() || line[position] != '"') throw Error(notQuoted);
    const std::size_t begin = position + 1;
    const std::size_t close = std::min(line.find('"', begin), line.size());
    position = std::min(close + 1, line.size());
    return line.substr(begin, close - begin);
}

std::uint32_t ReadStylesheetID(const Database& database, std::string_view line, std::size_t& position) {
    const std::uint32_t id = ReadUnsigned(line, position);
    if (!database.HasStylesheet(id)) throw Error(kNoSuchStylesheet);
    return id;
}

Style ParseStyleLine(std::string_view line) {
    Style style;
    std::size_t p = 1;  // after the '%'
    SkipBlanks(line, p);
    style.stylesheetID = ReadUnsigned(line, p);
    RequireBlanks(line, p);
    const std::string_view font = ReadQuoted(line, p, kFontNameNotQuoted);
    if (font.empty()) throw Error(kEmptyField);
    style.fontName = UTF8String(font);
    RequireBlanks(line, p);
    style.size = ReadDecimal(line, p, true);
    RequireBlanks(line, p);
    const std::uint32_t bits = ReadUnsigned(line, p);
    if (bits > 31) throw Error(kBadFontStyle);
    style.fontStyleFlags = FontStyleFlags(bits);
    for (std::uint8_t* ink : {&style.cyan, &style.magenta, &style.yellow, &style.black}) {
        RequireBlanks(line, p);
        *ink = static_cast<std::uint8_t>(ReadUnsigned(line, p) & 0xFF);
    }
    RequireBlanks(line, p);
    style.letterSpacing = ReadDecimal(line, p, false);
    if (!AtLineEnd(line, p)) throw Error(kGarbledStyle);
    return style;
}

// Overwrites the fields the line gives; the fields it leaves off keep what `toponym` holds.
void ParseToponymLine(const Database& database, std::string_view line, Toponym& toponym) {
    std::size_t p = 0;
    SkipBlanks(line, p);
    const double longitude = ReadDecimal(line, p, false);
    RequireBlanks(line, p);
    const double latitude = ReadDecimal(line, p, false);
    RequireBlanks(line, p);
    toponym.name = UTF8String(ReadQuoted(line, p, kToponymNotQuoted));
    toponym.location = Spherical(latitude * lum::kRadiansPerDegree, longitude * lum::kRadiansPerDegree, 0.0);

    if (AtLineEnd(line, p)) return;
    SkipBlanks(line, p);
    if (!IsDigit(line[p])) throw Error(kBadPlacement);
    toponym.placement = line[p++] - '0';

    if (AtLineEnd(line, p)) return;
    RequireBlanks(line, p);
    toponym.nameStylesheetID = ReadStylesheetID(database, line, p);

    if (AtLineEnd(line, p)) return;
    RequireBlanks(line, p);
    const std::size_t markerBegin = p;
    while (p < line.size() && !IsBlank(line[p])) ++p;
    const std::string_view marker = line.substr(markerBegin, p - markerBegin);
    toponym.marker = UTF8String(marker == "\"\"" ? std::string_view() : marker);

    if (AtLineEnd(line, p)) return;
    RequireBlanks(line, p);
    toponym.markerStylesheetID = ReadStylesheetID(database, line, p);

    if (AtLineEnd(line, p)) return;
    RequireBlanks(line, p);
    toponym.extra1 = ReadDecimal(line, p, false);

    if (AtLineEnd(line, p)) return;
    RequireBlanks(line, p);
    toponym.extra2 = ReadDecimal(line, p, false);
    if (!AtLineEnd(line, p)) throw Error(kMissingWhitespace);
}

// The toponym source of a loaded database. The template starts as the defaults and then always
// holds the last toponym read, which is what makes omitted fields repeat.
class MyNext final : public NextTypeset {
public:
    MyNext(const Database& database, LineReader& reader) : fDatabase(&database), fReader(&reader) {
        fTemplate.location = Spherical(std::nan(""), std::nan(""), 0.0);
        fTemplate.nameStylesheetID = fTemplate.markerStylesheetID = database.SmallestStylesheetID();
    }

    bool Next(Toponym& toponym) override {
        toponym = fTemplate;
        do {
            fReader->ReadLine(fLine);
            if (fLine.empty()) return false;
        } while (fLine.s[0] == ':');
        ParseToponymLine(*fDatabase, fLine.s, toponym);
        fTemplate = toponym;
        return true;
    }

private:
    Toponym fTemplate;
    const Database* fDatabase;
    LineReader* fReader;
    UTF8String fLine;  // kept between calls so that its storage is reused
};

// Cuts a UTF-16 probe that stopped inside the file back to whole characters: an odd last byte,
// then a high surrogate whose partner lies beyond the probe, would make the conversion fail on
// a file that is perfectly valid.
void TrimToWholeCharacters(std::string& probe) {
    if (probe.size() < 2) return;
    const auto b0 = static_cast<unsigned char>(probe[0]), b1 = static_cast<unsigned char>(probe[1]);
    const bool littleEndian = b0 == 0xFF && b1 == 0xFE, bigEndian = b0 == 0xFE && b1 == 0xFF;
    if (!littleEndian && !bigEndian) return;
    if (probe.size() % 2 != 0) probe.pop_back();
    if (probe.size() < 4) return;
    const auto lo = static_cast<unsigned char>(probe[probe.size() - (littleEndian ? 2 : 1)]);
    const auto hi = static_cast<unsigned char>(probe[probe.size() - (littleEndian ? 1 : 2)]);
    const unsigned unit = (hi << 8) | lo;
    if (unit >= 0xD800 && unit <= 0xDBFF) probe.resize(probe.size() - 2);
}

}  // namespace

// ---- line reader ----

LineReader::LineReader(std::shared_ptr<File::IFileAccess> file) : fFile(std::move(file)), fSize(fFile->GetSize()) {}

void LineReader::PushBack(const UTF8String& line) {
    fPushedBack = line;
    fHasPushedBack = true;
}

void LineReader::ReadLine(UTF8String& line, std::size_t limit) {
    if (fHasPushedBack) {
        line = fPushedBack;
        fHasPushedBack = false;
        return;
    }
    line.s.clear();
    for (;;) {
        const char* const begin = fBlock + fPosition;
        const char* const end = fBlock + fLength;
        const char* const stop = std::find_if(begin, end, IsLineEnd);
        line.s.append(begin, stop);
        fPosition = static_cast<std::size_t>(stop - fBlock);
        if (stop != end) {
            while (fPosition < fLength && IsLineEnd(fBlock[fPosition])) ++fPosition;
            return;
        }
        if (fConsumed >= fSize) return;
        fLength = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, fSize - fConsumed));
        fFile->Read(fBlock, fLength);
        fConsumed += fLength;
        fPosition = 0;
        while (fPosition < fLength && IsLineEnd(fBlock[fPosition])) ++fPosition;
        if ((fPosition > 0 && !line.empty()) || line.size() >= limit) return;
    }
}

// ---- field readers ----

std::uint32_t ReadUnsigned(std::string_view line, std::size_t& position) {
    if (position >= line.size() || !IsDigit(line[position])) throw Error(kMissingInteger);
    std::uint64_t value = 0;
    for (; position < line.size() && IsDigit(line[position]); ++position) {
        value = value * 10 + static_cast<std::uint64_t>(line[position] - '0');
        if (value > 0xFFFFFFFFu) throw Error(kNumberTooLarge);
    }
    return static_cast<std::uint32_t>(value);
}

double ReadDecimal(std::string_view line, std::size_t& position, bool noMinus) {
    if (position >= line.size()) throw Error(kMissingDecimal);
    bool negative = false;
    if (line[position] == '-') {
        if (noMinus) throw Error(kNegativeValue);
        negative = true;
        if (++position >= line.size()) throw Error(kMissingDecimal);
    }
    double value = 0;
    if (IsDigit(line[position])) value = ReadUnsigned(line, position);
    if (position < line.size() && line[position] == '.') {
        ++position;
        if (position < line.size() && IsDigit(line[position])) {
            const std::size_t first = position;
            const std::uint32_t fraction = ReadUnsigned(line, position);
            // One division by an exact power of ten: within an ulp or two of the correctly
            // rounded value, where multiplying by 0.1 per digit would gather an error per digit.
            value += fraction / PowerOfTen(position - first);
        }
    }
    return negative ? -value : value;
}

void RequireBlanks(std::string_view line, std::size_t& position) {
    if (position >= line.size()) throw Error(kMissingField);
    if (!IsBlank(line[position])) throw Error(kMissingWhitespace);
    SkipBlanks(line, position);
}

std::uint32_t FontStyleFlags(std::uint32_t bits) {
    static constexpr std::uint32_t kFlags[] = {0x2, 0x4, 0x10, 0x100, 0x10000};
    std::uint32_t flags = 0;
    for (unsigned bit = 0; bit < 5; ++bit)
        if (bits & (1u << bit)) flags |= kFlags[bit];
    return flags;
}

// ---- database ----

bool IsTypesetDatabase(const UTF8String& fileName) {
    // Recognition tries every kind in turn: a file that is not there is simply not this kind.
    if (!File::Exist(fileName)) return false;
    std::string probe;
    try {
        const std::shared_ptr<File::IFileAccess> file = File::Open(fileName, File::kRead);
        const std::uint64_t size = file->GetSize();
        probe.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, 256)));
        file->Read(probe.data(), probe.size());
        if (probe.size() < size) TrimToWholeCharacters(probe);
    } catch (const File::Exception&) {
        throw Error(kCannotOpen);
    }
    if (probe.empty()) return false;
    try {
        MakeUTF8BasedOnBOM(probe);
    } catch (const std::runtime_error&) {
        return false;  // a UTF-16 mark before bytes that are not UTF-16: no header to find
    }
    return probe.compare(0, kHeader.size(), kHeader) == 0;
}

UTF8String FormatName() { return "Lumora typeset"; }

Database::Database(const UTF8String& fileName) {
    if (!IsTypesetDatabase(fileName)) throw Error(kNotTypesetDatabase);
    File::ReadAll(fileName, fText);
    try {
        MakeUTF8BasedOnBOM(fText);
    } catch (const std::runtime_error&) {
        throw Error(kMalformed);  // callers catch this reader's error, not the conversion's
    }
    fMemFile = std::make_shared<File::ReadOnlyMemFile>(fText.data(), fText.data() + fText.size(), fileName);
    fLineReader = std::make_shared<LineReader>(fMemFile);

    UTF8String line;
    fLineReader->ReadLine(line, 256);
    if (line.s.compare(0, kHeader.size(), kHeader) != 0) throw Error(kNotTypesetDatabase);
    for (;;) {
        fLineReader->ReadLine(line);
        if (line.empty()) break;
        if (line.s[0] == ':') continue;
        if (line.s[0] != '%') {
            fLineReader->PushBack(line);
            break;
        }
        Style style = ParseStyleLine(line.s);
        const std::uint32_t id = style.stylesheetID;
        fStyles[id] = std::move(style);  // a later line of the same ID replaces the earlier style
    }
    fToponyms = std::make_shared<MyNext>(*this, *fLineReader);
}

const Style& Database::Stylesheet(std::uint32_t stylesheetID) const {
    const auto found = fStyles.find(stylesheetID);
    if (found == fStyles.end()) throw Error(kNoSuchStylesheet);
    return found->second;
}

std::uint32_t Database::SmallestStylesheetID() const {
    std::uint32_t smallest = kNoStylesheet;
    for (const auto& entry : fStyles) smallest = std::min(smallest, entry.first);
    return smallest;
}

}  // namespace Typeset
