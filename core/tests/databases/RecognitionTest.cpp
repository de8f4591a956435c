// Recognition, relinking, coverage collection and the information text of attached databases,
// over a committed folder with a file of every kind (data/make-fixtures.sh).

#include "databases/Recognition.h"
#include "mapdata/styles/BuiltInPaths.h"
#include "mapdata/styles/CoverageMapper.h"
#include "runtime/files/Folders.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A whole file's bytes, by path from the checkout.
std::string ReadWhole(const std::string& path) {
    // Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened gives
    // an empty string and no error, so a wrong working directory shows up only in the check that
    // uses the bytes.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace fs = std::filesystem;
using DatabaseAttr::Class;

// Each test works on its own copy of the committed folder, so it may add, overwrite or damage
// files without touching the fixtures or another test.
class RecognitionTest : public ::testing::Test {
protected:
    RecognitionTest() : fFolder(fRoot.Temp() + "/databases") {
        // Without the recursive option this copies the files directly inside the folder but no
        // subfolders. A failure throws, which fails the test before its body runs.
        fs::copy(LUM_TEST_DATA_DIR "/recognition", fFolder);
    }

    UTF8String At(const std::string& name) const { return UTF8String(fFolder + "/" + name); }
    // Replaces a file that already exists. The stream is a temporary that is closed at the end of
    // its statement, so the bytes are on file before the path is returned.
    UTF8String Make(const std::string& name, const std::string& bytes) const {
        std::ofstream(fFolder + "/" + name, std::ios::binary) << bytes;
        return At(name);
    }
    // Uses EXPECT because the ASSERT macros need a function returning void. After a failed
    // recognition the test goes on with whatever the record holds, so look at the first failure
    // reported.
    Class Recognized(const std::string& name) const {
        Class record;
        UTF8String message;
        EXPECT_TRUE(DatabaseAttr::Recognize(At(name), record, message)) << name << ": " << message.s;
        return record;
    }
    // Keeps the set's own order, and the tests compare whole vectors, so a change in how the set
    // sorts its paths would fail them.
    static std::vector<std::string> Texts(const CoverageSet& set) {
        std::vector<std::string> texts;
        for (const Path& p : set) texts.push_back(p.GetString().s);
        return texts;
    }

    // Has to stay declared before fFolder: members are initialised in this order, and fFolder is
    // built from the root's temporary folder.
    TestRoot fRoot;
    std::string fFolder;
};

// In this table mode 1 goes with an assigned coverage and mode 0 with an empty one. The mode 0
// files either carry coverages in their content, as coast.mcam does, or have none, as the image
// does.
TEST_F(RecognitionTest, EveryKindIsRecognisedInItsTurn) {
    const std::string unspecified = "Coverage/Unspecified";
    const struct {
        const char* name;
        std::int32_t kind;
        std::int32_t mode;
        std::string coverage;
        bool filtering;
    } cases[] = {
        // A typesetting database is one before it is a text vector database by its name.
        {"labels.txt", DatabaseAttr::kTextDatabase, 0, "", false},
        {"split-surrogate.txt", DatabaseAttr::kTextDatabase, 0, "", false},
        {"roads.metric.txt", DatabaseAttr::kMetricLineDatabase, 0, "", false},
        {"coast.mcam", DatabaseAttr::kVectorDatabase, 0, "", false},
        {"points.smsb", DatabaseAttr::kVectorDatabase, 1, unspecified, false},
        {"rivers.txt", DatabaseAttr::kVectorDatabase, 1, unspecified, false},
        {"lines.shp", DatabaseAttr::kVectorDatabase, 1, unspecified, false},
        {"junk.txt", DatabaseAttr::kVectorDatabase, 1, unspecified, false},
        {"world.jpg", DatabaseAttr::kRasterImage, 0, "", true},
    };
    for (const auto& c : cases) {
        const Class record = Recognized(c.name);
        EXPECT_EQ(record.fKind, c.kind) << c.name;
        EXPECT_EQ(record.fCoverageMode, c.mode) << c.name;
        EXPECT_EQ(record.fCoverage.s, c.coverage) << c.name;
        EXPECT_EQ(record.fFiltering, c.filtering) << c.name;
        // What holds for every kind just after recognition: active, no datum assigned, and a link
        // with exactly the path that was passed in.
        EXPECT_TRUE(record.fActive);
        EXPECT_EQ(record.fDatum, nullptr);
        EXPECT_EQ(record.fLink.fPath, At(c.name));
    }
}

// The cases fail at different stages: no file, no known format, a wrong shape, unreadable content,
// and a claimed size of 10^12 pixels against a limit of 2^32. The two Make calls write their files
// while the table is being built, before the loop starts.
TEST_F(RecognitionTest, FailuresAreMessagesAndLeaveTheRecordAlone) {
    const struct {
        UTF8String path;
        std::string message;
    } cases[] = {
        {At("missing.jpg"), "The file does not exist"},
        {At("junk.bin"), "The file is not a recognized database or image format, or is inaccessible"},
        {At("narrow.jpg"),
         "Images used as plate carrée databases must be twice as wide as they are high, but this image is 1000 by 400 "
         "pixels"},
        {Make("bad.metric.txt", "<metric_lines><spiral/></metric_lines>"),
         "Error trying to read file: Metric Lines XML Error: unknown element spiral"},
        // The raster format tests' 125-byte TIFF claiming a million by a million pixels.
        {Make("lie.tif", ReadWhole("LumRasterFormat/tests/fixtures/lie_million_125b.tif")),
         "Error trying to read file: The image file lie.tif claims 1000000 x 1000000 pixels, more than the 4294967296 "
         "pixels an image may have"},
    };
    for (const auto& c : cases) {
        // Starts from a filled record and not a default one, so that a failure which cleared or
        // half-filled the record would show in the comparison with its copy.
        Class record = Recognized("coast.mcam");
        const Class before = record;
        UTF8String message;
        EXPECT_FALSE(DatabaseAttr::Recognize(c.path, record, message)) << c.path.s;
        EXPECT_EQ(message.s, c.message);
        EXPECT_TRUE(record == before);
    }
}

// Both lists name recognition-user.smsb but give it different coverages, so the result tells which
// list was asked first. The other name is in the common list only and shows that the search goes
// on to it.
TEST_F(RecognitionTest, TheUsersCoverageListsComeBeforeTheCommonOnes) {
    // AddMapping requires these two arguments for a mapping that already exists; the test does not
    // look at them.
    Pattern existingPattern;
    Path existingPath;
    // The files lie in a temporary folder, so the patterns leave the folder open and fix only the
    // file name. No other test here uses these names.
    ASSERT_TRUE(GetUserCoverageMapper().AddMapping(Pattern(".../recognition-user.smsb"), StylePath::kCoverageDrainageRiver,
                                                   existingPattern, existingPath));
    ASSERT_TRUE(GetSystemCoverageMapper().AddMapping(Pattern(".../recognition-user.smsb"), StylePath::kCoverageOceanCoast,
                                                     existingPattern, existingPath));
    ASSERT_TRUE(GetSystemCoverageMapper().AddMapping(Pattern(".../recognition-common.smsb"), StylePath::kCoverageCity,
                                                     existingPattern, existingPath));
    // Both files are copies of points.smsb, so their contents are equal and only the file name can
    // lead to different coverages.
    fs::copy_file(fFolder + "/points.smsb", fFolder + "/recognition-user.smsb");
    fs::copy_file(fFolder + "/points.smsb", fFolder + "/recognition-common.smsb");
    EXPECT_EQ(Recognized("recognition-user.smsb").fCoverage.s, "Coverage/Drainage/River");
    EXPECT_EQ(Recognized("recognition-common.smsb").fCoverage.s, "Coverage/City");
    // With no mapping for its name, the same content falls back to the unspecified coverage.
    EXPECT_EQ(Coverage::ForFilename(At("points.smsb")), StylePath::kCoverageUnspecified);
}

TEST_F(RecognitionTest, RelinkingChangesOnlyTheLinkOfTheSameKindOfDatabase) {
    Class record = Recognized("points.smsb");
    // Sets each of these fields to something a fresh recognition would not give (active,
    // Coverage/Unspecified, no datum). If Relink simply recognised the new file and kept that
    // result, the comparison below would fail.
    record.fActive = false;
    record.fCoverage = "Coverage/Test";
    record.fDatum = std::make_shared<Datum>(Datum::WGS84());
    fs::copy_file(fFolder + "/points.smsb", fFolder + "/moved.smsb");
    UTF8String message;
    // The expected record is a copy taken before Relink and changed in its link alone, so the
    // comparison covers all the fields that the record's equality looks at.
    Class expected = record;
    expected.fLink.SetPath(At("moved.smsb"));
    ASSERT_TRUE(record.Relink(At("moved.smsb"), message)) << message.s;
    EXPECT_TRUE(record == expected);

    const Class before = record;
    // Both files have the kind kVectorDatabase, yet the relink is refused: being of the same type
    // takes more than an equal fKind. MCAM and SMSB files count as different.
    EXPECT_FALSE(record.Relink(At("coast.mcam"), message));
    EXPECT_EQ(message.s,
              "Cannot relink because the new file isn't the same type of database as the original file was.  Consider "
              "removing the old database and then adding the new one.");
    EXPECT_FALSE(record.Relink(At("world.jpg"), message));
    // For a missing file the message is the one recognition gives, not the one about different
    // types. After all three refusals the record must still link to moved.smsb.
    EXPECT_FALSE(record.Relink(At("gone.smsb"), message));
    EXPECT_EQ(message.s, "The file does not exist");
    EXPECT_TRUE(record == before);
}

TEST_F(RecognitionTest, CoveragesAreCollectedByKind) {
    // Each call starts with an empty set, so the coverages of one record cannot turn up in the
    // result of the next.
    const auto collected = [](const Class& record) {
        CoverageSet set;
        DatabaseAttr::CollectCoverages(record, set);
        return Texts(set);
    };
    // The order is the set's and not the file's: Coverage/Ocean/Coast belongs to the first
    // segment, as the damaged copy in FilesThatCannotBeReadSayWhy shows, but comes second here.
    EXPECT_EQ(collected(Recognized("coast.mcam")),
              (std::vector<std::string>{"Coverage/Drainage/River", "Coverage/Ocean/Coast",
                                        "Coverage/Political boundary/International de facto"}));
    // Here the coverage comes from the record's assignment. The text and metric line databases
    // below have an empty assigned coverage, so theirs can only come from the files' content.
    EXPECT_EQ(collected(Recognized("points.smsb")), std::vector<std::string>{"Coverage/Unspecified"});
    EXPECT_EQ(collected(Recognized("labels.txt")), std::vector<std::string>{"Coverage/City"});
    EXPECT_EQ(collected(Recognized("roads.metric.txt")),
              (std::vector<std::string>{"Coverage/Political boundary/Provincial", "Metric line/Rhumb"}));
    EXPECT_TRUE(collected(Recognized("world.jpg")).empty());
    // The file must exist while it is recognised, so the link is turned to a missing path
    // afterwards. Collecting then gives an empty set; the call has no message through which to
    // report the reason.
    Class gone = Recognized("coast.mcam");
    gone.fLink.SetPath(At("gone.mcam"));
    EXPECT_TRUE(collected(gone).empty());
}

// Compares whole texts, so the order of the lines and each line break count. Location builds its
// line from the test's folder, and kNoDatum is the closing line of each text whose record has no
// datum.
class InfoTextTest : public RecognitionTest {
protected:
    std::string Info(const Class& record) const { return DatabaseAttr::InfoText(record).s; }
    std::string Location(const std::string& name) const { return "Location: " + fFolder + "/" + name + "\n"; }
    static constexpr const char* kNoDatum = "Assigned Datum: None (Datum of projection will be used)\n";
};

TEST_F(InfoTextTest, AVectorDatabaseListsItsCoverages) {
    EXPECT_EQ(Info(Recognized("coast.mcam")),
              "Name: coast.mcam\n" + Location("coast.mcam") +
                  "Vector database: MCAM\n"
                  "Coverage: Coverage/Drainage/River\n"
                  "Coverage: Coverage/Ocean/Coast\n"
                  "Coverage: Coverage/Political boundary/International de facto\n" +
                  kNoDatum);

    // An inactive record gets an extra line between its name and its location. SMSB coverage is
    // labelled as assigned, while the MCAM text above lists the coverages found in the file.
    Class points = Recognized("points.smsb");
    points.fActive = false;
    // The ellipsoid has code 42 and the datum code 7. The text pads both to four digits, 0042 and
    // 0007, so neither number can be mistaken for the other.
    const Ellipsoid ellipsoid =
        Ellipsoid::FromAxes("Test ellipsoid", DistanceUnits::Meters(6378137), DistanceUnits::Meters(6356752), 42);
    points.fDatum = std::make_shared<Datum>(Datum::FromTransform(
        GeodeticTransform(GeodeticDatum::FromEllipsoid(UTF8String(), ellipsoid, 0, 7))));
    EXPECT_EQ(Info(points), "Name: points.smsb\n"
                            "INACTIVE: will not draw on map\n" +
                                Location("points.smsb") +
                                "Vector database: SMSB\n"
                                "Assigned coverage: Coverage/Unspecified\n"
                                "Assigned Datum:\n"
                                "    Ellipsoid: Test ellipsoid, EPSG Code 0042\n"
                                "    Datum: EPSG Code 0007\n");
}

TEST_F(InfoTextTest, EachOtherKindDescribesItself) {
    // The text of a typesetting database lists no coverage, although CollectCoverages finds
    // Coverage/City in this same file.
    EXPECT_EQ(Info(Recognized("labels.txt")),
              "Name: labels.txt\n" + Location("labels.txt") + "Text database: Lumora typeset\n" + kNoDatum);
    EXPECT_EQ(Info(Recognized("roads.metric.txt")), "Name: roads.metric.txt\n" + Location("roads.metric.txt") +
                                                        "Metric Line database\n"
                                                        "Coverage: Coverage/Political boundary/Provincial\n"
                                                        "Coverage: Metric line/Rhumb\n" +
                                                        kNoDatum);
    Class world = Recognized("world.jpg");
    // Same axes as in the vector database test, but with code -1 instead of 42. Both the ellipsoid
    // line and the datum line then say Custom and show no number.
    const Ellipsoid custom = Ellipsoid::FromAxes("", DistanceUnits::Meters(6378137), DistanceUnits::Meters(6356752), -1);
    world.fDatum = std::make_shared<Datum>(Datum::FromEllipsoid(custom));
    // The extents are the whole globe: 1000 by 500 pixels gives 360/1000 = 0.36 degrees across and
    // 180/500 = 0.36 degrees down. An image 400 pixels high, like narrow.jpg, would give 0.45
    // down, which is why recognition insists on two to one.
    EXPECT_EQ(Info(world), "Name: world.jpg\n" + Location("world.jpg") +
                               "Raster database: JPEG\n"
                               "Format: RGB, 8 bps, 1000 by 500 pixels\n"
                               "Filtering: enabled\n"
                               "Extents: (90°N,180°W) to (90°S,180°E)\n"
                               "Assigned Datum:\n"
                               "    Ellipsoid: Custom (click Assign Datum for details)\n"
                               "    Datum: Custom (click Assign Datum for details)\n");
}

TEST_F(InfoTextTest, FilesThatCannotBeReadSayWhy) {
    // Recognised by its name alone: reading the content shows that it is no text database.
    EXPECT_EQ(Info(Recognized("junk.txt")), "Name: junk.txt\n" + Location("junk.txt") +
                                                "Vector database: Text\n"
                                                "Assigned coverage: Coverage/Unspecified\n"
                                                "ERROR trying to read file: VectorDatabaseReader: Polygon "
                                                "preface must contain two names separated by a tab, and then the "
                                                "count of points\n" +
                                                kNoDatum);
    // An MCAM file damaged after its first segment: what was found, then the error.
    std::ifstream in(fFolder + "/coast.mcam", std::ios::binary);
    // The extra parentheses around the first iterator are needed; without them the line would
    // declare a function named bytes.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Writes 3000 as a 16-bit number with its low byte first: 184 at offset 30 and 11 at offset
    // 31, as 11 * 256 + 184 = 3000. The reader takes it for a coverage code and does not know it.
    bytes[30] = static_cast<char>(3000 & 0xFF);
    bytes[31] = static_cast<char>(3000 >> 8);
    Make("damaged.mcam", bytes);
    EXPECT_EQ(Info(Recognized("damaged.mcam")), "Name: damaged.mcam\n" + Location("damaged.mcam") +
                                                    "Vector database: MCAM\n"
                                                    "Coverage: Coverage/Ocean/Coast\n"
                                                    "ERROR trying to read file: VectorDatabaseReader: A coverage code is "
                                                    "not recognized\n" +
                                                    kNoDatum);
    // A record whose file has become something else.
    Class metric = Recognized("roads.metric.txt");
    // The record has to be made before the file is overwritten, because recognition itself fails
    // on this content, as the bad.metric.txt case shows.
    Make("roads.metric.txt", "<metric_lines><spiral/></metric_lines>");
    EXPECT_EQ(Info(metric), "Name: roads.metric.txt\n" + Location("roads.metric.txt") +
                                "ERROR trying to read file: Metric Lines XML Error: unknown element spiral\n" + kNoDatum);
    Class image = Recognized("world.jpg");
    // By default copy_file reports an error when the target exists, so the overwrite option is
    // needed. The record still describes the wide image; the text gives the general message here
    // and not the one about the image's shape.
    fs::copy_file(fFolder + "/narrow.jpg", fFolder + "/world.jpg", fs::copy_options::overwrite_existing);
    EXPECT_EQ(Info(image), "Name: world.jpg\n" + Location("world.jpg") +
                               "ERROR: The file is not a recognized database or image format, or is inaccessible\n" +
                               kNoDatum);
}

TEST_F(InfoTextTest, AMissingOrMovedFileIsLookedFor) {
    Class gone = Recognized("points.smsb");
    // No file of this name exists at the link or in the user's databases folder, so the search
    // finds nothing. The text then holds only the name, the notice, the original location and the
    // datum line, and says nothing about the kind.
    gone.fLink.SetPath(At("gone.smsb"));
    EXPECT_EQ(Info(gone), "Name: gone.smsb\n"
                          "DATABASE FILE NOT FOUND\n"
                          "Original location: " +
                              fFolder + "/gone.smsb\n" + kNoDatum);

    // The copy must be in place before InfoText runs, since the search happens during that call.
    // The folder has to exist already: copy_file does not create it and throws if it is missing.
    const std::string user = File::GetFolderPath(File::kUserDatabasesFolder).s;
    fs::copy_file(fFolder + "/labels.txt", user + "/labels.txt");
    Class moved = Recognized("labels.txt");
    // Only the file name is left to search by. The text reports where the copy was found, then the
    // original location, and goes on to describe the database as usual, whereas the case above
    // stops at the location.
    moved.fLink.SetPath("/old/machine/labels.txt");
    EXPECT_EQ(Info(moved), "Name: labels.txt\n"
                           "Found at: " +
                               user + "/labels.txt\n"
                                      "Original location: /old/machine/labels.txt\n"
                                      "Text database: Lumora typeset\n" +
                               kNoDatum);
}

}  // namespace
