// The label typesetting database: the TypesetTest self-test over the committed fixture in its
// three encodings, stylesheets and inherited toponym fields, one row per reachable error code,
// the decimal reader against strtod, the probe of the header and the block line reader.

#include "mapdata/typeset/TypesetDatabase.h"
#include "runtime/files/Folders.h"
#include "runtime/selftest/UnitTests.h"

#include "ExceptionText.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace TypesetDatabaseTestFile {
namespace {

namespace fs = std::filesystem;

// Builds small databases on disk, loads them through Typeset::Database, and also drives the header
// probe, the decimal reader, the font style mapping and the line reader on their own. Work is
// split in two steps: the constructor takes in the stylesheets, while toponym lines are parsed one
// at a time by Next on the source that Toponyms returns. An error in a toponym line therefore
// surfaces from Next, not from the constructor, and a test for such an error has to read the
// toponyms.
const std::string kData = LUM_TEST_DATA_DIR;
// Has to open the file: a newline or space before it makes the text no database, while a byte
// order mark may precede it.
const std::string kHeader = "Lumora Typesetting Data Base Version 1\n";

// Binary mode leaves line ends as they are for an exact comparison. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TypesetTest : public ::testing::Test {
protected:
    // A name used before is overwritten, which CodeOf relies on for its "case.txt".
    UTF8String Make(const std::string& name, const std::string& bytes) const {
        const std::string path = fRoot.Temp() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return UTF8String(path);
    }

    // The code of the Typeset::Error that loading the text and reading all its toponyms throws;
    // -1 when none is thrown.
    int CodeOf(const std::string& text) const {
        // Only Typeset::Error is caught. Another exception escapes and fails the test, so the
        // callers also check that errors come in the reader's own type.
        try {
            const Typeset::Database database(Make("case.txt", text));
            Typeset::Toponym t;
            for (auto source = database.Toponyms(); source->Next(t);) {
            }
        } catch (const Typeset::Error& e) {
            return e.Code();
        }
        return -1;
    }

    TestRoot fRoot;
};

// The registered self-test with its standard output.
std::string RunTypesetSelfTest() {
    for (const UnitTests::Entry& entry : UnitTests::List()) {
        if (std::strcmp(entry.name, "TypesetTest") != 0) continue;
        testing::internal::CaptureStdout();
        // The capture ends before the result is checked, so a failure message does not land in the
        // captured text.
        const bool passed = UnitTests::RunOne(entry);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(passed);
        return out;
    }
    ADD_FAILURE() << "TypesetTest is not registered";
    return {};
}

TEST_F(TypesetTest, TheSelfTestListsEveryToponymInEachEncoding) {
    const std::string expected = ReadFile(kData + "/labels.expected");
    const std::string labels = File::Concat(File::GetFolderPath(File::kSystemDatabasesFolder), "Labels").s;
    fs::create_directories(labels);
    for (const char* fixture : {"labels.txt", "labels-utf16.txt", "labels-crlf.txt"}) {
        // Each fixture takes the one name the self-test opens. Without overwrite_existing the
        // second copy would fail, as the first is still there.
        fs::copy_file(kData + "/" + fixture, labels + "/World cities detail labels.txt",
                      fs::copy_options::overwrite_existing);
        EXPECT_EQ(RunTypesetSelfTest(), expected) << fixture;
    }
    // Where no databases are installed, the self-tests' own copy serves.
    fs::remove(labels + "/World cities detail labels.txt");
    EXPECT_EQ(RunTypesetSelfTest(), expected);
}

TEST_F(TypesetTest, StylesheetsAreDefinedOnceEachAndALaterLineReplaces) {
    for (const char* fixture : {"labels.txt", "labels-utf16.txt", "labels-crlf.txt"}) {
        const Typeset::Database database(UTF8String(kData + "/" + fixture));
        const Typeset::Style& helvetica = database.Stylesheet(12);
        EXPECT_EQ(helvetica.fontName.s, "Helvetica");
        EXPECT_EQ(helvetica.size, 10);
        EXPECT_EQ(helvetica.fontStyleFlags, 0u);
        EXPECT_EQ(helvetica.black, 100);
        // This value, like 9.5 and 0.5 below, is exact in binary, so plain equality is enough.
        EXPECT_EQ(helvetica.letterSpacing, -0.25);
        const Typeset::Style& times = database.Stylesheet(5);
        EXPECT_EQ(times.stylesheetID, 5u);
        EXPECT_EQ(times.fontName.s, "Times-Roman");
        EXPECT_EQ(times.size, 9.5);
        // The value FontStyleFlags returns for font style 3.
        EXPECT_EQ(times.fontStyleFlags, 0x6u);
        EXPECT_EQ((std::vector<int>{times.cyan, times.magenta, times.yellow, times.black}), (std::vector<int>{0, 100, 100, 0}));
        EXPECT_EQ(times.letterSpacing, 0.5);
        EXPECT_EQ(TextOf([&] { database.Stylesheet(99); }),
                  "Typeset::Error: The requested typesetting stylesheet isn't in the database");
    }
}

TEST_F(TypesetTest, ToponymsWithoutStylesheetsCarryTheNoneID) {
    const Typeset::Database database(Make("bare.txt", kHeader + "10 20 \"Somewhere\" 7"));
    Typeset::Toponym t;
    const auto source = database.Toponyms();
    ASSERT_TRUE(source->Next(t));
    EXPECT_EQ(t.nameStylesheetID, Typeset::kNoStylesheet);
    EXPECT_EQ(t.markerStylesheetID, Typeset::kNoStylesheet);
    EXPECT_EQ(t.placement, 7);
    // Longitude comes first in the line, then latitude, both in degrees and stored in radians: 20
    // becomes about 0.349. Equality is exact, so the reader's arithmetic must round just as this
    // product does.
    EXPECT_EQ(t.location.latitude, 20 * 0.017453292519943295);
    EXPECT_EQ(t.location.longitude, 10 * 0.017453292519943295);
    EXPECT_FALSE(source->Next(t));
    EXPECT_EQ(t.name.s, "Somewhere");  // the last toponym again
    // kNoStylesheet is no key for a lookup; code that draws a toponym has to test for it before
    // asking for the style.
    EXPECT_THROW(database.Stylesheet(t.nameStylesheetID), Typeset::Error);
}

TEST_F(TypesetTest, AFailedLineLeavesTheInheritedFieldsAlone) {
    // A sets all the optional fields: placement 5, name style 7, marker "*", marker style 7,
    // extras 3 and 4. B fails at its placement "X", and C gives nothing after its name.
    const Typeset::Database database(
        Make("inherit.txt", kHeader + "% 7 \"H\" 9 0 0 0 0 0 0\n1 2 \"A\" 5 7 * 7 3 4\n1 2 \"B\" X\n1 2 \"C\""));
    Typeset::Toponym t;
    const auto source = database.Toponyms();
    ASSERT_TRUE(source->Next(t));
    // The throw uses up the bad line, so the same source goes on with C.
    EXPECT_THROW(source->Next(t), Typeset::Error);
    ASSERT_TRUE(source->Next(t));
    EXPECT_EQ(t.name.s, "C");
    // Comes from A, the last line that was read successfully.
    EXPECT_EQ(t.placement, 5);
    EXPECT_EQ(t.marker.s, "*");
    EXPECT_EQ(t.extra1, 3);
    EXPECT_EQ(t.extra2, 4);
}

TEST_F(TypesetTest, EveryReachableErrorHasItsCode) {
    // The fields are ID, font name, size, font style, the four inks cyan, magenta, yellow and
    // black, and letter spacing.
    const std::string style = "% 7 \"Helvetica\" 9.5 3 0 100 100 0 0.5\n";
    // Each text breaks one rule; -1 marks the one that loads. 4294967296 is one more than 32 bits
    // hold. A style line after a toponym is read as a toponym, so styles must come first, and a
    // leading "+" is refused where "-" is accepted. The last text shows what is allowed: a line
    // starting with a colon, CR LF, an empty marker, a negative extra and ".25" without a leading
    // digit.
    const struct {
        std::string text;
        int code;
    } cases[] = {
        {"\n" + kHeader, Typeset::kNotTypesetDatabase},
        {" " + kHeader, Typeset::kNotTypesetDatabase},
        {"Lumora Typesetting Data Base Version 2\n", Typeset::kNotTypesetDatabase},
        {kHeader + style + "1 2 \"A\" 3 99", Typeset::kNoSuchStylesheet},
        {kHeader + style + "1 2 \"A\" 3 7 m 99", Typeset::kNoSuchStylesheet},
        {kHeader + "% 7 \"Helvetica\" 9.5 3 0 100 100 0\n", Typeset::kMissingField},
        {kHeader + "% 7 \"Helvetica\n", Typeset::kMissingField},
        {kHeader + style + "1 2", Typeset::kMissingField},
        {kHeader + "% 7 \"Helvetica\" 9.5 3 0 100 100 0 0.5 1\n", Typeset::kGarbledStyle},
        {kHeader + "% 7 Helvetica 9.5 3 0 100 100 0 0.5\n", Typeset::kFontNameNotQuoted},
        {kHeader + style + "1 2 A", Typeset::kToponymNotQuoted},
        {kHeader + "% 7 \"\" 9.5 3 0 100 100 0 0.5\n", Typeset::kEmptyField},
        {kHeader + "% 4294967296 \"H\" 9.5 3 0 100 100 0 0.5\n", Typeset::kNumberTooLarge},
        {kHeader + "% 7 \"H\" 1.12345678901 3 0 100 100 0 0.5\n", Typeset::kNumberTooLarge},
        {kHeader + "% 7\"H\" 9.5 3 0 100 100 0 0.5\n", Typeset::kMissingWhitespace},
        {kHeader + style + "1 2 \"A\" 3 7 m 7 0 0 z", Typeset::kMissingWhitespace},
        {kHeader + style + "1 2 \"A\"\n" + style, Typeset::kMissingWhitespace},
        {kHeader + style + "+1 2 \"A\"", Typeset::kMissingWhitespace},
        {kHeader + "% x \"H\" 9.5 3 0 100 100 0 0.5\n", Typeset::kMissingInteger},
        {kHeader + style + "1 2 \"A\" 3 x", Typeset::kMissingInteger},
        {kHeader + "% 7 \"H\" 9.5 3 0 100 100 0 \n", Typeset::kMissingDecimal},
        {kHeader + style + "1 -", Typeset::kMissingDecimal},
        {kHeader + "% 7 \"H\" -9.5 3 0 100 100 0 0.5\n", Typeset::kNegativeValue},
        {kHeader + "% 7 \"H\" 9.5 32 0 100 100 0 0.5\n", Typeset::kBadFontStyle},
        {kHeader + style + "1 2 \"A\" X", Typeset::kBadPlacement},
        {kHeader + style + ":\n" + "1 2 \"A\"\r\n3 4 \"B\" 1 7 \"\" 7 -1.5 .25", -1},
    };
    // Prints the text on failure, since the table rows carry no names.
    for (const auto& c : cases) EXPECT_EQ(CodeOf(c.text), c.code) << c.text;
}

TEST_F(TypesetTest, AFileThatExistsButCannotBeReadIsCode3) {
    // A folder under a file's name exists but cannot be read as a file. That throws, whereas a
    // path that does not exist merely yields false in the next test.
    fs::create_directories(fRoot.Temp() + "/folder.txt");
    EXPECT_EQ(TextOf([&] { Typeset::IsTypesetDatabase(UTF8String(fRoot.Temp() + "/folder.txt")); }),
              "Typeset::Error: The typeset database cannot be opened");
}

TEST_F(TypesetTest, TheHeaderProbeSeesWholeCharacters) {
    EXPECT_FALSE(Typeset::IsTypesetDatabase(UTF8String(fRoot.Temp() + "/missing.txt")));
    EXPECT_FALSE(Typeset::IsTypesetDatabase(Make("empty.txt", "")));
    EXPECT_TRUE(Typeset::IsTypesetDatabase(Make("marked.txt", "\xEF\xBB\xBF" + kHeader)));
    // UTF-16 whose 256-byte probe ends inside a surrogate pair (bytes 254 to 257).
    std::string utf16 = "\xFF\xFE";
    // The mark and the 39 header characters take 2 + 78 = 80 bytes. Padding with 87 colons then
    // reaches 254, and as they open a line with a colon, that line is skipped on loading.
    for (const char c : kHeader) utf16 += std::string{c, '\0'};
    while (utf16.size() < 254) utf16 += std::string{':', '\0'};
    // The first half of the pair fills bytes 254 and 255, the last two of the probe; the second
    // half lies beyond it.
    utf16 += "\x3D\xD8\xFC\xDD";  // U+1F5FC
    for (const char c : std::string("\n1 2 \"A\"")) utf16 += std::string{c, '\0'};
    EXPECT_TRUE(Typeset::IsTypesetDatabase(Make("split.txt", utf16)));
    // The full load must decode the pair whole and go on to the toponym on the next line.
    EXPECT_EQ(CodeOf(utf16), -1);
}

TEST_F(TypesetTest, MalformedUnicodeIsTheReadersOwnError) {
    // A text cut inside a surrogate pair within the probe: no header is found there. Beyond the
    // probe: the load reports the database malformed through its own error, never a bare
    // standard exception.
    std::string utf16 = "\xFF\xFE";
    for (const char c : kHeader) utf16 += std::string{c, '\0'};
    // A high surrogate with nothing after it, at bytes 80 and 81.
    std::string early = utf16 + std::string("\x3D\xD8", 2);
    EXPECT_FALSE(Typeset::IsTypesetDatabase(Make("early.txt", early)));
    EXPECT_EQ(CodeOf(early), Typeset::kNotTypesetDatabase);
    while (utf16.size() < 400) utf16 += std::string{':', '\0'};
    // The same half pair at bytes 400 and 401: the probe's 256 bytes are well formed and show the
    // header, so the fault appears only when the whole text is decoded.
    const std::string late = utf16 + std::string("\x3D\xD8", 2);
    EXPECT_TRUE(Typeset::IsTypesetDatabase(Make("late.txt", late)));
    EXPECT_EQ(CodeOf(late), Typeset::kMalformed);
}

TEST(TypesetNumbers, DecimalsAgreeWithStrtod) {
    // The fixed seed, with plain remainders instead of a library distribution, gives the same
    // texts on each run and platform.
    std::mt19937_64 random(20240611);
    // Edge cases the random texts cannot be relied on to produce: digits missing on one side of
    // the point, a negative zero, the largest 32-bit number, and fractions longer than nine
    // digits.
    std::vector<std::string> texts = {"0",          ".5",         "5.",          "-.5",         "0.1",
                                      "-0",         "4294967295", "4294967295.999999999",     "0.000000001",
                                      "123456789.123456789",     "0.0000000000000000000001", "1.0000000000000000001"};
    // Without leadingZeros the first digit is 1 to 9; n = 0 gives an empty string.
    const auto digits = [&](int n, bool leadingZeros) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + (leadingZeros || i ? random() % 10 : 1 + random() % 9));
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        text += digits(static_cast<int>(random() % 10), false);
        // Three texts in four get a point with 0 to 9 digits after it. Nine digits make at most
        // 999999999, which fits in 32 bits, so the size limit is not hit.
        if (random() % 4) text += "." + digits(static_cast<int>(random() % 10), true);
        // Drops texts such as "", "-" and "-.", which contain no number.
        if (text.find_first_of("0123456789") != std::string::npos) texts.push_back(text);
    }
    for (const std::string& text : texts) {
        std::size_t position = 0;
        const double ours = Typeset::ReadDecimal(text, position, false);
        const double reference = std::strtod(text.c_str(), nullptr);
        // The tolerance is relative, so for zero it is zero and the result must be exact; that is
        // why the comparison allows equality.
        EXPECT_LE(std::fabs(ours - reference), 1e-12 * std::fabs(reference)) << text;
        // The reader must also move the position past the last character it used.
        EXPECT_EQ(position, text.size()) << text;
    }
}

TEST(TypesetNumbers, FontStyleBitsMapToTheirFlags) {
    EXPECT_EQ(Typeset::FontStyleFlags(0), 0u);
    EXPECT_EQ(Typeset::FontStyleFlags(3), 0x6u);
    // All five style bits set give five flags: 0x10000, 0x100, 0x10, 0x4 and 0x2. The next value,
    // 32, is refused as a bad font style when a file is loaded.
    EXPECT_EQ(Typeset::FontStyleFlags(31), 0x10116u);
}

TEST(TypesetLineReader, LinesCrossBlocksAndOnlyTheLimitCutsThem) {
    const std::string longLine(300, 'x');
    const std::string before(254, 'a');  // its CR LF straddles the first block boundary
    const std::string text = before + "\r\n" + longLine + "\n\n\r\nlast";
    const auto read = [&](std::size_t limit) {
        File::ReadOnlyMemFile file(text.data(), text.data() + text.size(), "lines");
        // The file lives on the stack, so the deleter does nothing; the default one would try to
        // delete it. It is declared before the reader and so outlives it.
        Typeset::LineReader reader(std::shared_ptr<File::IFileAccess>(&file, [](File::IFileAccess*) {}));
        std::vector<std::string> lines;
        // ReadLine passes over blank lines, so an empty result can only mean the end of the text.
        for (UTF8String line; reader.ReadLine(line, limit), !line.empty();) lines.push_back(line.s);
        return lines;
    };
    EXPECT_EQ(read(std::numeric_limits<std::size_t>::max()), (std::vector<std::string>{before, longLine, "last"}));
    // A limit cuts only where a block ends: the line from byte 256 to 511 is cut at 512.
    EXPECT_EQ(read(200), (std::vector<std::string>{before, longLine.substr(0, 256), longLine.substr(256), "last"}));
}

TEST(TypesetLineReader, APushedBackLineComesFirst) {
    const std::string text = "one\ntwo";
    File::ReadOnlyMemFile file(text.data(), text.data() + text.size(), "lines");
    Typeset::LineReader reader(std::shared_ptr<File::IFileAccess>(&file, [](File::IFileAccess*) {}));
    UTF8String line;
    reader.ReadLine(line);
    // The line handed back is returned by the next ReadLine, before anything further from the
    // file.
    reader.PushBack(line);
    reader.ReadLine(line);
    EXPECT_EQ(line.s, "one");
    reader.ReadLine(line);
    EXPECT_EQ(line.s, "two");
    // At the end the line is emptied instead of keeping "two", which the loop in the test above
    // depends on to stop.
    reader.ReadLine(line);
    EXPECT_TRUE(line.empty());
}

}  // namespace

}  // namespace TypesetDatabaseTestFile
