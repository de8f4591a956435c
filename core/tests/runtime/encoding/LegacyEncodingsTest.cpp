// The legacy-encoding lookup: its six tables against glibc's converters (an independent source:
// the tables are generated from Python's codecs and font tools), its counts, order and errors,
// and its first use from several threads (run under ThreadSanitizer in CI).

#include "runtime/encoding/Encodings.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Codes = std::vector<std::int32_t>;
constexpr std::int32_t kIdentifiers[] = {0, 1, 8, 22, 35, 54};

// Every (code point, code) pair of one table.
std::set<std::pair<std::uint32_t, std::int32_t>> TableOf(std::int32_t encoding) {
    // A set of pairs, since one code point may have several codes: U+20AC in table 8 has both 0x80
    // and 0xA2E3.
    std::set<std::pair<std::uint32_t, std::int32_t>> pairs;
    // The scan ends at U+FFFE. An entry above that would make the set smaller than EntryCount,
    // which the first test compares.
    for (std::uint32_t cp = 0; cp < 0xFFFF; ++cp) {
        for (std::int32_t code : Encodings::Lookup(cp, encoding)) pairs.emplace(cp, code);
    }
    return pairs;
}

// glibc's decoding of one code: its code point, or -1 when it has none (or more than one).
class Glibc {
public:
    // UTF-32LE fixes the byte order and writes no byte-order mark, so one decoded character is
    // exactly four bytes. On failure iconv_open returns -1 cast to iconv_t, which must not reach
    // iconv_close.
    explicit Glibc(const char* charset) : fConverter(iconv_open("UTF-32LE", charset)) {}
    ~Glibc() {
        if (fConverter != reinterpret_cast<iconv_t>(-1)) iconv_close(fConverter);
    }
    bool Available() const { return fConverter != reinterpret_cast<iconv_t>(-1); }
    long Decode(std::int32_t code) {
        char in[2];
        std::size_t inLeft = 0;
        // Codes above 0xFF go in lead byte first: 0xA2E3 becomes A2 E3. Smaller codes are a single
        // byte.
        if (code > 0xFF) in[inLeft++] = static_cast<char>(code >> 8);
        in[inLeft++] = static_cast<char>(code & 0xFF);
        char out[16];
        char* inPtr = in;
        char* outPtr = out;
        std::size_t outLeft = sizeof out;
        // The call with null buffers puts the converter back in its initial state, so a code that
        // failed cannot affect the next one.
        iconv(fConverter, nullptr, nullptr, nullptr, nullptr);
        // Leftover input means that the bytes were not consumed as one code, which counts as no
        // decoding.
        if (iconv(fConverter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return -1;
        if (sizeof out - outLeft != 4) return -1;
        // Joined low byte first: AC 20 00 00 gives 0x20AC. The fourth byte is zero for every code
        // point up to U+10FFFF and is left out.
        return static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8
             | static_cast<unsigned char>(out[2]) << 16;
    }

private:
    iconv_t fConverter;
};

// Covers the private use area of the basic plane. A failed decoding, -1, falls outside it.
bool IsPrivateUse(long cp) { return cp >= 0xE000 && cp <= 0xF8FF; }

// Each table entry is counted once, so `agree` and the differences add up to the size of the
// table.
struct RoundTrip {
    int agree = 0;
    std::map<std::string, int> differences;  // by reason
};

// Decodes every entry of a table with glibc and sorts the disagreements by `reason`, which names
// the known difference an entry falls under (or "" for none).
template <class Reason>
RoundTrip Check(std::int32_t encoding, const char* charset, Reason reason) {
    Glibc glibc(charset);
    // An ASSERT macro would return without a value, which does not compile in a function that
    // returns a result.
    EXPECT_TRUE(glibc.Available()) << charset;
    RoundTrip result;
    for (const auto& [cp, code] : TableOf(encoding)) {
        const long theirs = glibc.Decode(code);
        if (theirs == static_cast<long>(cp)) {
            ++result.agree;
        } else {
            const std::string why = reason(cp, code, theirs);
            // An entry without a reason fails at once and is also counted, so the comparison of
            // the map in the calling test fails too.
            ++result.differences[why.empty() ? "unexplained" : why];
            EXPECT_FALSE(why.empty()) << charset << ": U+" << std::hex << cp << " -> " << code << ", glibc U+" << theirs;
        }
    }
    return result;
}

// Every double-byte code that glibc decodes (to other than the private use area when
// `privateToo` is false) is in the table.
void ExpectComplete(std::int32_t encoding, const char* charset, bool privateToo) {
    Glibc glibc(charset);
    // The opposite direction to Check: it starts from glibc's codes and asks whether the table has
    // them. Just the presence of the code is compared, as Check compares the code points.
    std::set<std::int32_t> codes;
    for (const auto& [cp, code] : TableOf(encoding)) codes.insert(code);
    int missing = 0;
    for (std::int32_t lead = 0x81; lead <= 0xFE; ++lead) {
        for (std::int32_t trail = 0x40; trail <= 0xFE; ++trail) {
            const std::int32_t code = lead * 256 + trail;
            const long cp = glibc.Decode(code);
            if (cp < 0 || (!privateToo && IsPrivateUse(cp)) || codes.count(code)) continue;
            // Details are printed for the first five gaps, while the count goes on for the final
            // check.
            if (++missing <= 5) ADD_FAILURE() << charset << " code " << std::hex << code << " is missing";
        }
    }
    EXPECT_EQ(missing, 0) << charset;
}

TEST(LegacyEncodings, EachTableHoldsItsEntriesAndTheLookupHoldsThemAll) {
    const std::map<std::int32_t, std::size_t> counts = {{0, 150}, {1, 207}, {8, 24070}, {22, 14825}, {35, 7915}, {54, 17363}};
    std::size_t total = 0;
    for (const auto& [encoding, count] : counts) {
        EXPECT_EQ(Encodings::EntryCount(encoding), count) << encoding;
        EXPECT_EQ(TableOf(encoding).size(), count) << encoding;
        total += count;
    }
    // This walk goes through all planes, beyond the range of TableOf, and must still find 150 +
    // 207 + 24070 + 14825 + 7915 + 17363 = 64530 entries.
    std::size_t looked = 0;
    for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) looked += Encodings::Lookup(cp).size();
    EXPECT_EQ(looked, total);
}

TEST(LegacyEncodings, TheFirstAndLastEntriesAndTheNamedOnes) {
    // An empty `codes` means that the encoding is known but has no code for the character, which
    // is not an error.
    struct Case { std::uint32_t cp; std::int32_t encoding; Codes codes; };
    const Case cases[] = {
        {0x20, 0, {0x20}}, {0x27, 0, {0xA9}}, {0x2019, 0, {0x27}}, {0x2018, 0, {0x60}}, {0x60, 0, {0xC1}},
        {0x2044, 0, {0xA4}}, {0x2215, 0, {}}, {0xFB01, 0, {0xAE}}, {0xFB02, 0, {0xAF}}, {0x141, 0, {0xE8}},
        {0xDF, 0, {0xFB}}, {0x2013, 0, {0xB1}}, {0x2030, 0, {0xBD}}, {0xC6, 0, {0xE1}}, {0xA0, 0, {0x20}},
        {0x20, 1, {0xCA}}, {0x21, 1, {0x21}}, {0xA4, 1, {0xDB}}, {0x20AC, 1, {}}, {0xA0, 1, {}},
        {0x2122, 1, {0xAA}}, {0xFB01, 1, {0xDE}}, {0xFB02, 1, {0xDF}}, {0xF8FF, 1, {}}, {0x2260, 1, {}},
        {0x2DB, 1, {0xFE}}, {0x2C7, 1, {0xFF}},
        {0x0, 8, {0x00}}, {0xFFE5, 8, {0xA3A4}}, {0x20AC, 8, {0x80, 0xA2E3}}, {0xE000, 8, {0xAAA1}},
        {0x0, 22, {0x00}}, {0xFFE5, 22, {0xA244}}, {0x20AC, 22, {0xA3E1}}, {0xE000, 22, {0xFA40}}, {0x3041, 22, {0xC6A5}},
        {0x0, 35, {0x00}}, {0xFFE4, 35, {0xEEFA, 0xFA55}}, {0xFFE5, 35, {0x818F}}, {0xE000, 35, {}}, {0xFF61, 35, {0xA1}},
        {0x0, 54, {0x00}}, {0xFFE6, 54, {0xA3DC}}, {0xE000, 54, {0xC9A1}}, {0xE05E, 54, {0xFEA1}}, {0xAC00, 54, {0xB0A1}},
    };
    // The vectors compare in order, so for U+20AC in table 8 the code 0x80 must come before
    // 0xA2E3.
    for (const Case& c : cases) EXPECT_EQ(Encodings::Lookup(c.cp, c.encoding), c.codes) << std::hex << c.cp << " in " << std::dec << c.encoding;
    EXPECT_TRUE(Encodings::Lookup(0xFFFF).empty());
    EXPECT_TRUE(Encodings::Lookup(0x1F600).empty());
}

TEST(LegacyEncodings, AnEntryListsTheTablesInLoadOrder) {
    std::vector<std::int32_t> order;
    // The letter 'A' is in all six tables, so the whole order shows; it is not the numeric order
    // of the identifiers.
    for (const auto& entry : Encodings::Lookup(0x41)) order.push_back(entry.encoding);
    EXPECT_EQ(order, (Codes{35, 54, 22, 8, 0, 1}));
}

TEST(LegacyEncodings, AnUnknownEncodingIsAnError) {
    // Values below, between and above the valid identifiers, so a plain range check would not
    // pass.
    for (std::int32_t encoding : {-1, 2, 7, 36, 100}) {
        try {
            Encodings::Lookup(0x41, encoding);
            ADD_FAILURE() << encoding;
        } catch (const Encodings::Error& e) {
            EXPECT_STREQ(e.what(), "EncodingsError: Unknown or unsupported encoding");
            EXPECT_EQ(e.Code(), 0);
        }
        EXPECT_THROW(Encodings::EntryCount(encoding), Encodings::Error);
    }
}

TEST(LegacyEncodings, CodePage932AgreesWithGlibcEntryForEntry) {
    // The reason is empty for every entry, so a single disagreement fails. The 7915 agreeing
    // entries are the whole table.
    const RoundTrip r = Check(35, "CP932", [](std::uint32_t, std::int32_t, long) { return std::string(); });
    EXPECT_EQ(r.agree, 7915);
    ExpectComplete(35, "CP932", false);  // its user-defined area is no part of the table
}

TEST(LegacyEncodings, UnifiedHangulAgreesWithGlibcBesideItsUserDefinedArea) {
    const RoundTrip r = Check(54, "CP949", [](std::uint32_t cp, std::int32_t, long theirs) {
        return theirs < 0 && IsPrivateUse(cp) ? "user-defined area" : "";
    });
    // 17176 agreeing entries and 187 in the user-defined area make up the 17363 of the table.
    EXPECT_EQ(r.agree, 17176);
    EXPECT_EQ(r.differences, (std::map<std::string, int>{{"user-defined area", 187}}));
    ExpectComplete(54, "CP949", true);
}

TEST(LegacyEncodings, Big5AgreesWithGlibcBesideTheETenExtensionsAndTheUserRows) {
    const RoundTrip r = Check(22, "CP950", [](std::uint32_t cp, std::int32_t code, long theirs) {
        if (code >= 0xC6A1 && code <= 0xC7FC && IsPrivateUse(theirs) && !IsPrivateUse(cp)) return "ETen extension";
        // Here the table has private use characters, such as U+E000 at 0xFA40, where glibc decodes
        // nothing.
        if (code >= 0xFA40 && theirs < 0 && IsPrivateUse(cp)) return "user-defined rows FA-FE";
        return "";
    });
    // 13791 + 249 + 785 = 14825, the whole table.
    EXPECT_EQ(r.agree, 13791);
    EXPECT_EQ(r.differences, (std::map<std::string, int>{{"ETen extension", 249}, {"user-defined rows FA-FE", 785}}));
    ExpectComplete(22, "CP950", false);
}

TEST(LegacyEncodings, GBKAgreesWithGlibcBesideTheMappingsOfGB18030Of2005) {
    // The GB18030 converter does not confirm the single byte 0x80, so its euro sign is checked
    // against CP936 instead.
    Glibc cp936("CP936");
    EXPECT_EQ(cp936.Decode(0x80), 0x20AC);
    const RoundTrip r = Check(8, "GB18030", [](std::uint32_t cp, std::int32_t code, long theirs) {
        // Its 2005 edition gave characters to 25 codes that code page 936 keeps in the private use area.
        if (code > 0xFF && IsPrivateUse(cp) && theirs >= 0 && !IsPrivateUse(theirs)) return "GB 18030-2005 character";
        if (code == 0x80 || code == 0xFF) return "single byte of code page 936";
        return "";
    });
    // 24043 + 25 + 2 = 24070, the whole table.
    EXPECT_EQ(r.agree, 24043);
    EXPECT_EQ(r.differences, (std::map<std::string, int>{{"GB 18030-2005 character", 25}, {"single byte of code page 936", 2}}));
    // Decode sends at most two bytes, so the four-byte codes of GB 18030 play no part here.
    ExpectComplete(8, "GB18030", true);
}

TEST(LegacyEncodings, MacRomanAgreesWithGlibcBesideTheOlderFormAndTheSpace) {
    const RoundTrip r = Check(1, "MACINTOSH", [](std::uint32_t cp, std::int32_t code, long theirs) {
        if (code == 0xDB && cp == 0xA4 && theirs == 0x20AC) return "older form";
        if (code == 0xCA && cp == 0x20 && theirs == 0xA0) return "space at 0xCA";
        return "";
    });
    // 205 + 1 + 1 = 207, the whole table. ExpectComplete walks double-byte codes, so it has no use
    // for this single-byte set.
    EXPECT_EQ(r.agree, 205);
    EXPECT_EQ(r.differences, (std::map<std::string, int>{{"older form", 1}, {"space at 0xCA", 1}}));
}

TEST(LegacyEncodings, EightThreadsMayMakeTheFirstLookupAtOnce) {
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    // Sized before the threads start, and each thread adds to its own element, so no lock is
    // needed. The sums are read after the joins.
    std::vector<std::size_t> found(8);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            // Spins until all eight threads have arrived, so that their lookups start as close
            // together as possible.
            while (ready < 8) {
            }
            // Thread t takes every eighth code point from 0x4E00 + t: thread 3 looks up 0x4E03,
            // 0x4E0B and so on. Together they visit the range once without overlap, so the total
            // must equal the single-threaded sum.
            for (std::uint32_t cp = 0x4E00 + t; cp < 0x9FA6; cp += 8) found[t] += Encodings::Lookup(cp).size();
        });
    }
    for (auto& thread : threads) thread.join();
    std::size_t total = 0;
    for (std::size_t n : found) total += n;
    std::size_t expected = 0;
    for (std::uint32_t cp = 0x4E00; cp < 0x9FA6; ++cp) expected += Encodings::Lookup(cp).size();
    EXPECT_EQ(total, expected);
    // Guards against two equal but nearly empty sums: the range has 20902 code points, with close
    // to two codes each on average.
    EXPECT_GT(total, 40000u);
}

}  // namespace
