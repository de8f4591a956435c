// The vector database reader: recognition by name (with the case variants of side-car names that
// files from case-insensitive systems carry), loading once and only whole, UTF-16 text, the
// coverages of a database, and the main file of a shapefile.

#include "mapdata/reader/VectorDatabaseReader.h"
#include "mapdata/styles/BuiltInPaths.h"
#include "runtime/files/FileException.h"

#include "ExceptionText.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace VectorDatabaseReaderTestFile {
namespace {

namespace fs = std::filesystem;

// Exercises the reader on files made or copied into a temporary folder and on the sample data.
// Constructing a reader settles the format from the file's name and opens a recognised file;
// GetSegmentSource then loads the body on first use and hands out one source, which is stepped
// with Next until the end of the data. Errors therefore surface at different moments: a missing
// file or a projected shapefile fails in the constructor, a bad body only when the source is
// requested. CollectCoverages reports damage through its result and error text instead of
// throwing.
const std::string kData = LUM_TEST_DATA_DIR;
// The shapefile samples lie outside this folder, two levels up and then down again.
const std::string kShapefiles = LUM_TEST_DATA_DIR "/../../shapefile/data";

// GoogleTest builds a new fixture object for each test, so files made by one test are not in the
// folder another one sees.
class VectorDatabaseReaderTest : public ::testing::Test {
protected:
    // A file of that name in the test's own folder, holding `bytes`.
    std::string Make(const std::string& name, const std::string& bytes = "x") const {
        const std::string path = fRoot.Temp() + "/" + name;
        // The unnamed stream is destroyed at the end of this statement, so the bytes are written
        // and the file closed before a reader opens it. Opening also truncates, so a second Make
        // under the same name replaces the file.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Copy(const std::string& from, const std::string& name) const {
        const std::string path = fRoot.Temp() + "/" + name;
        // Without this option copy_file reports an error when the target already exists.
        fs::copy_file(from, path, fs::copy_options::overwrite_existing);
        return path;
    }
    // Reads a whole database into one list of points per segment, dropping links and counts. The
    // name must be of a recognised format, since the source is used without a null check. The
    // reader stays in scope for the whole loop because the source comes from it.
    static std::vector<std::vector<PackedSpherical>> Read(const std::string& path, const char* coverage = "Coverage/Test") {
        VectorDatabaseReader reader(UTF8String(path.c_str()));
        NextSegment* source = reader.GetSegmentSource(coverage);
        std::vector<std::vector<PackedSpherical>> segments;
        std::vector<DBSegment> points;
        int count = 0;
        Path found;
        // The loop stops only at the end of the data; a result that is neither that nor a segment
        // is passed over.
        for (int result; (result = source->Next(points, count, found)) != NextSegment::kEndOfData;) {
            if (result != NextSegment::kSegment) continue;
            segments.emplace_back();
            for (const DBSegment& p : points) segments.back().push_back(p.fPoint);
        }
        return segments;
    }

    TestRoot fRoot;
};

TEST_F(VectorDatabaseReaderTest, KnowsTheFormatByTheName) {
    // a.shp gets no .shx and so counts as unrecognised, while the other three have theirs in
    // varying case. The remaining names in the table have no file at all, because their format
    // follows from the name alone.
    Make("a.shp");
    Make("b.shp");
    Make("b.shx");
    Make("ROADS.SHP");
    Make("ROADS.SHX");
    Make("Mixed.Shp");
    Make("Mixed.sHx");
    struct Case { const char* name; VectorDatabaseReader::Format format; };
    // The metric and coverage endings are refused only with a dot in front: x.coverage.txt is not
    // a text database, but coverage.txt is. Likewise smsb without a dot has no extension to go by.
    const Case cases[] = {
        {"roads.SMSB", VectorDatabaseReader::kSMSB}, {"x.Mcam", VectorDatabaseReader::kMCAM},
        {"a.shp", VectorDatabaseReader::kUnrecognized}, {"b.shp", VectorDatabaseReader::kShapefile},
        {"ROADS.SHP", VectorDatabaseReader::kShapefile}, {"Mixed.Shp", VectorDatabaseReader::kShapefile},
        {"europe.metric.txt", VectorDatabaseReader::kUnrecognized}, {"x.coverage.txt", VectorDatabaseReader::kUnrecognized},
        {"x.COVERAGE.TXT", VectorDatabaseReader::kUnrecognized}, {"rivers.txt", VectorDatabaseReader::kText},
        {"rivers.text", VectorDatabaseReader::kText}, {"rivers.TXT", VectorDatabaseReader::kText},
        {"coverage.txt", VectorDatabaseReader::kText}, {"smsb", VectorDatabaseReader::kUnrecognized},
        {"x.tif", VectorDatabaseReader::kUnrecognized}, {"x.shx", VectorDatabaseReader::kUnrecognized},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VectorDatabaseReader::DetectFormat(UTF8String((fRoot.Temp() + "/" + c.name).c_str())), c.format) << c.name;
    // The index is the format's numeric value, so this table also fixes the order of the
    // enumeration. The last entry, 5, is one past the known formats and must give the fallback
    // name.
    const char* const names[] = {"Unrecognized", "MCAM", "SMSB", "Shapefile", "Text", "Unrecognized"};
    for (int f = 0; f <= 5; ++f) EXPECT_EQ(VectorDatabaseReader::FormatName(f), names[f]);
}

TEST_F(VectorDatabaseReaderTest, AnUnrecognisedFileIsNeverOpened) {
    // The file does not exist, yet construction succeeds, because the name is not one the reader
    // handles.
    VectorDatabaseReader reader(UTF8String((fRoot.Temp() + "/missing.tif").c_str()));
    EXPECT_EQ(reader.fFormat, VectorDatabaseReader::kUnrecognized);
    EXPECT_EQ(reader.GetSegmentSource("Coverage/Test"), nullptr);
    CoverageSet set;
    reader.CollectCoverages("Coverage/Test", set);
    // Even without a source, the coverage passed in is collected.
    EXPECT_EQ(set.size(), 1u);
    // With a recognised extension the same absence is an error, raised by the constructor.
    EXPECT_THROW(VectorDatabaseReader(UTF8String((fRoot.Temp() + "/missing.mcam").c_str())), File::Exception);
}

TEST_F(VectorDatabaseReaderTest, TheSameSourceOverABodyReadOnce) {
    const std::string path = Copy(kData + "/points.smsb", "points.smsb");
    VectorDatabaseReader reader(UTF8String(path.c_str()));
    NextSegment* source = reader.GetSegmentSource("Coverage/Ocean/Coast");
    ASSERT_NE(source, nullptr);
    // Overwritten before the first Next, so the three points read below can only come from the
    // body already in memory.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "changed";  // not read again
    EXPECT_EQ(reader.GetSegmentSource("Coverage/City"), source);
    std::vector<DBSegment> points;
    int count = 0;
    Path coverage;
    ASSERT_EQ(source->Next(points, count, coverage), NextSegment::kSegment);
    EXPECT_EQ(points.size(), 3u);
    EXPECT_EQ(coverage.GetString(), "Coverage/Ocean/Coast");  // the first call's coverage stays
}

TEST_F(VectorDatabaseReaderTest, ABodyNoLongerThanTheHeaderIsInvalid) {
    // A body has to be longer than its format's header. The header is 92 bytes for SMSB, so a file
    // of exactly 92 is refused too; for MCAM it is 0, so only an empty file is.
    for (const auto& [name, size] : std::vector<std::pair<std::string, std::size_t>>{
             {"empty.mcam", 0}, {"empty.txt", 0}, {"header.smsb", 92}, {"short.smsb", 40}}) {
        const std::string path = Make(name, std::string(size, '\0'));
        // Construction accepts these files; the length is checked when the source is requested.
        VectorDatabaseReader reader(UTF8String(path.c_str()));
        EXPECT_EQ(TextOf([&] { reader.GetSegmentSource("Coverage/Test"); }), "Invalid vector database file") << name;
    }
    // Long enough to pass the header check, but 69 bytes are one short of the 70 a record needs to
    // start, so the result is a valid database with no segments.
    const std::string path = Make("tail.smsb", std::string(92 + 69, '\0'));
    EXPECT_TRUE(Read(path).empty());
}

TEST_F(VectorDatabaseReaderTest, AFailedLoadLeavesNoSource) {
    // UTF-16 text that ends inside a surrogate pair cannot be converted: every request fails
    // alike, never handing out a source over an empty body.
    const std::string path = Make("bad.txt", std::string("\xFF\xFE\x41\x00\x00\xD8", 6));
    // After the byte-order mark come 0x0041 and 0xD800, a high surrogate with nothing to complete
    // it.
    VectorDatabaseReader reader(UTF8String(path.c_str()));
    const std::string first = TextOf([&] { reader.GetSegmentSource("Coverage/Test"); });
    EXPECT_NE(first, "no error");
    EXPECT_EQ(TextOf([&] { reader.GetSegmentSource("Coverage/Test"); }), first);
}

TEST_F(VectorDatabaseReaderTest, MalformedUnicodeTextIsTheReadersOwnError) {
    // A pair cut by the end, in either byte order: reported through the reader's error class,
    // which its callers catch, never as a bare standard exception.
    const std::pair<const char*, std::string> cases[] = {
        {"cut pair, little-endian", std::string("\xFF\xFE\x41\x00\x00\xD8", 6)},
        {"cut pair, big-endian", std::string("\xFE\xFF\x00\x41\xD8\x00", 6)},
        {"only the high surrogate", std::string("\xFF\xFE\x3D\xD8", 4)},
    };
    for (const auto& [label, bytes] : cases) {
        VectorDatabaseReader reader(UTF8String(Make("bad.txt", bytes).c_str()));
        // The handler for the reader's own class has to come first: handlers are tried in order,
        // and the one for std::exception would otherwise take that error as well.
        try {
            reader.GetSegmentSource("Coverage/Test");
            ADD_FAILURE() << label << ": no error";
        } catch (const VectorDatabaseReader::Error& e) {
            EXPECT_EQ(e.Code(), VectorDatabaseError::kBadUnicodeText) << label;
            EXPECT_STREQ(e.what(),
                         "VectorDatabaseReader: The text begins with a UTF-16 byte-order mark but is not valid UTF-16");
        } catch (const std::exception& e) {
            ADD_FAILURE() << label << ": " << e.what();
        }
    }
}

TEST_F(VectorDatabaseReaderTest, TextInEveryEncodingReadsTheSame) {
    const auto expected = Read(kData + "/rivers.txt");
    // Checking the sizes first keeps the comparisons below from passing on results that are all
    // empty.
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(expected[0].size(), 3u);
    EXPECT_EQ(expected[1].size(), 2u);
    for (const char* name : {"rivers-utf8bom.txt", "rivers-utf16le.txt", "rivers-utf16be.txt"})
        EXPECT_EQ(Read(kData + "/" + name), expected) << name;
}

TEST_F(VectorDatabaseReaderTest, MCAMBodyIsTheWholeFile) {
    const auto segments = Read(kData + "/coast.mcam");
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].size(), 5u);
    EXPECT_EQ(segments[1].size(), 2u);
    EXPECT_EQ(segments[2].size(), 4u);  // a closed ring loses its duplicate last element
}

TEST_F(VectorDatabaseReaderTest, CollectsTheCoveragesOfADatabase) {
    CoverageSet set;
    VectorDatabaseReader mcam(UTF8String((kData + "/coast.mcam").c_str()));
    // MCAM entries carry their own coverage codes, so the argument does not appear among the
    // results.
    mcam.CollectCoverages("Coverage/Unused", set);
    std::vector<std::string> texts;
    // The set is ordered, so the texts come out sorted and not in file order.
    for (const Path& p : set) texts.push_back(p.GetString().s);
    EXPECT_EQ(texts, (std::vector<std::string>{"Coverage/Drainage/River", "Coverage/Ocean/Coast",
                                               "Coverage/Political boundary/International de facto"}));

    // A damaged database keeps what was collected before the damage, throws nothing, and says
    // that the list is partial.
    std::ifstream in(kData + "/coast.mcam", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Entries are 6 bytes long, so byte 30 starts the sixth, just after the five entries of the
    // coast segment. 3000 is 0x0BB8 and is stored as B8 0B.
    bytes[30] = static_cast<char>(3000 & 0xFF);  // the boundary's code becomes 3000: unknown
    bytes[31] = static_cast<char>(3000 >> 8);
    CoverageSet partial;
    VectorDatabaseReader damaged(UTF8String(Make("damaged.mcam", bytes).c_str()));
    UTF8String error;
    EXPECT_FALSE(damaged.CollectCoverages("Coverage/Unused", partial, &error));
    EXPECT_EQ(error.s, "VectorDatabaseReader: A coverage code is not recognized");
    // Only the coast segment lies before the damage. The river segment behind it is not reached.
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(*partial.begin(), StylePath::kCoverageOceanCoast);

    CoverageSet text;
    VectorDatabaseReader rivers(UTF8String((kData + "/rivers.txt").c_str()));
    // A text database takes its coverage from the caller. Paths compare without regard to case, so
    // the second call adds nothing and the spelling inserted first remains.
    EXPECT_TRUE(rivers.CollectCoverages("coverage/drainage/RIVER", text));
    rivers.CollectCoverages("Coverage/Drainage/River", text);
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text.begin()->GetString(), "coverage/drainage/RIVER");
}

TEST_F(VectorDatabaseReaderTest, ShapefileMembersAreFoundUnderAnyCaseOfTheirExtension) {
    const std::string base = kShapefiles + "/pyshp-lines";
    Copy(base + ".shp", "ROADS.SHP");
    Copy(base + ".shx", "ROADS.SHX");
    // Each part of a shape becomes a segment of its own. This read comes before the .PRJ is
    // written, so it succeeds without one.
    EXPECT_EQ(Read(fRoot.Temp() + "/ROADS.SHP").size(), 4u);  // three parts, then one
    // The upper-case .prj is found: a projected one is refused.
    Make("ROADS.PRJ", "PROJCS[\"p\",GEOGCS[\"g\",DATUM[\"d\",SPHEROID[\"s\",1,2]],PRIMEM[\"p\",0],UNIT[\"d\",1]],"
                      "PROJECTION[\"x\"],UNIT[\"m\",1]]");
    try {
        // The projection is examined during construction, so no source has to be requested for the
        // refusal.
        VectorDatabaseReader reader(UTF8String((fRoot.Temp() + "/ROADS.SHP").c_str()));
        ADD_FAILURE() << "the .PRJ was not read";
    } catch (const Shapefile::Error& e) {
        EXPECT_EQ(e.code, Shapefile::Error::kNotGeographic);
    }
}

TEST_F(VectorDatabaseReaderTest, MainFileOfAShapefile) {
    // None of the paths in this group needs to exist: the extension of a shapefile member is
    // replaced by .shp whatever its case, and a name with another extension comes back unchanged.
    EXPECT_EQ(Shapefile::MainFileFor("C:\\maps\\a.DBF"), "C:\\maps\\a.shp");
    EXPECT_EQ(Shapefile::MainFileFor("C:\\maps\\a.txt"), "C:\\maps\\a.txt");
    EXPECT_EQ(Shapefile::MainFileFor("/maps/a.Prj"), "/maps/a.shp");
    EXPECT_EQ(Shapefile::MainFileFor("/maps/a.shx"), "/maps/a.shp");
    EXPECT_EQ(Shapefile::MainFileFor("/maps/a.shp"), "/maps/a.shp");
    // The main file as it exists, whatever the case of its extension.
    const std::string main = Make("COAST.SHP");
    // COAST.DBF itself is never created. Since COAST.SHP exists, its real spelling is returned in
    // place of a lower-case .shp.
    EXPECT_EQ(Shapefile::MainFileFor(UTF8String((fRoot.Temp() + "/COAST.DBF").c_str())), UTF8String(main.c_str()));
}

}  // namespace

}  // namespace VectorDatabaseReaderTestFile
