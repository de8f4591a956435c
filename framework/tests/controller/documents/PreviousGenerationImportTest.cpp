// Importing a previous-generation document: hand-built old files become documents of map page
// items with the old projection, parameters, centre and interruption; maps that do not convert are
// reported and left out; a file that cannot be opened or read gives its error.

#include "DocumentsTestSupport.h"

#include "controller/documents/PreviousGenerationImport.h"

#include "Lumora2DocumentWriter.h"

#include "document/file/LumDocument.h"
#include "evaluation/interruption/Presets.h"
#include "map/previousgeneration/Lumora2Reader.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/math/Constants.h"

#include "ExceptionText.h"

#include <algorithm>

namespace {

using namespace DocumentsTest;
using Lumora2Test::OldMap;

// Writes old-format files into a scratch folder, runs the importer on them and inspects the
// resulting model, the queued errors or the exception text. Conic and InterruptedMollweide supply
// maps that convert, Write turns a list of maps into a file and returns its path, and SettingsOf
// reaches the settings of a map in the result. The error queue is shared state: SetUp empties it
// and TearDown requires it empty, so a test that expects errors must take them before it ends.
class PreviousGenerationImportTest : public testing::Test {
protected:
    void SetUp() override { TakeErrors(); }
    void TearDown() override { EXPECT_TRUE(TakeErrors().empty()); }

    // The counter gives each call in a test its own file, so a second import never reads the bytes
    // of the first.
    std::string Write(const std::vector<OldMap>& maps) {
        const auto bytes = Lumora2Test::Document(maps);
        const std::string path = folder.Path("old document " + std::to_string(++files));
        WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }

    Folder folder;
    int files = 0;
};

OldMap Conic() {
    OldMap m;
    m.projectionCode = 37;  // equidistant conic
    // These arrive as parameters 1 and 2 of the new projection, whose parameter 0 comes out as 0.
    m.p = {30, 60, 0, 0, 0, 0};
    m.flags[0] = true;  // draft
    m.kindCode = 1;     // conformal latitude
    m.centerLatitude = 10;
    m.centerLongitude = 20;
    m.semiMajor = 6378137;
    m.semiMinor = 6356752.314245179;
    m.valueAt214 = 0.5;
    m.extents = {80, -80, -180, 180};
    return m;
}

// Sets only what differs from a default OldMap. The draft flag stays unset, which the import test
// sees as render quality 2 against 0 for Conic.
OldMap InterruptedMollweide() {
    OldMap m;
    m.projectionCode = 19;
    m.interruptionCode = 3;  // Goode continental
    m.flags[1] = true;       // Tissot network
    m.valueAt214 = 0.5;
    return m;
}

// Casting to a reference makes a child that is no TestMap throw std::bad_cast instead of yielding
// null. The result is a reference, so the model must stay alive while it is used.
const MapPageItemChurnDescriptor::Class& SettingsOf(const std::shared_ptr<Model>& model, std::uint32_t i) {
    return *dynamic_cast<TestMap&>(*TopGroup(model)->GetChild(i)).Settings();
}

TEST_F(PreviousGenerationImportTest, MapsKeepProjectionParametersCentreAndInterruption) {
    // Placed between two maps that convert, to show that the import carries on after a failure.
    OldMap vessik;
    vessik.projectionCode = 898;  // an entry the catalogue does not hold
    const auto model = PreviousGenerationImport::ImportLumora2Document(
        UTF8String(Write({Conic(), vessik, InterruptedMollweide()})));
    ASSERT_NE(model, nullptr);
    // Taking the errors also empties the queue, which TearDown checks.
    const std::vector<std::string> errors = TakeErrors();
    // One error names the projection of the map that failed, the other gives the number left out.
    ASSERT_EQ(errors.size(), 2u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("Vessik trimetric"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1], "1 maps in the Lumora 2 document could not be converted.");

    // The last map converted stands first.
    EXPECT_EQ(Order(model), "MM");
    const auto& mollweide = SettingsOf(model, 0);
    EXPECT_EQ(mollweide.fProjectionName.s, "Mollweide");
    // Required as arguments by Classify; only the kind it returns is checked.
    std::uint32_t count = 0;
    bool symmetric = false;
    ASSERT_NE(mollweide.fInterruption, nullptr);
    EXPECT_EQ(IInterruption::Classify(*mollweide.fInterruption, count, symmetric), IInterruption::kGoodeContinental);
    EXPECT_EQ(mollweide.fShowTissotNetwork, 1);
    EXPECT_EQ(mollweide.fRenderQuality, 2);

    const auto& conic = SettingsOf(model, 1);
    EXPECT_EQ(conic.fProjectionName.s, "equidistant conic");
    ASSERT_EQ(conic.fParameters->Count(), 3u);
    // Compared exactly, because the values pass through without conversion, while the centre goes
    // from degrees to radians: 10 becomes about 0.1745.
    const double values[] = {0, 30, 60};
    for (std::uint64_t i = 0; i < 3; ++i)
        EXPECT_EQ(dynamic_cast<const ScalarParameterValue&>(*conic.fParameters->Value(i)).GetValue(), values[i]);
    EXPECT_NEAR(conic.fCenter.GetLatitude(), 10 * lum::kRadiansPerDegree, 1e-12);
    EXPECT_NEAR(conic.fCenter.GetLongitude(), 20 * lum::kRadiansPerDegree, 1e-12);
    EXPECT_EQ(conic.fRenderQuality, 0);
    EXPECT_EQ(conic.fAuxiliaryLatitude, ProjectionSpec::kConformal);
    EXPECT_TRUE(conic.fDatum->IsEllipsoid());
    EXPECT_TRUE(conic.fInterruption->IsNil());

    // Nothing to undo; the page fits the maps with 72 points about them.
    EXPECT_EQ(UndoCount(model), 0u);
    Rect2 content = BoundsOf(TopGroup(model)->GetChild(0));
    const Rect2 second = BoundsOf(TopGroup(model)->GetChild(1));
    // The union of both maps' bounds, since the page is fitted to all the maps together.
    content = Rect2(std::min(content.x0, second.x0), std::min(content.y0, second.y0), std::max(content.x1, second.x1),
                    std::max(content.y1, second.y1));
    const Vector2 page = dynamic_cast<ILumDocument&>(*model->GetRoot()).GetSize();
    // 72 points on each of two opposite sides add 144 to the width, and likewise to the height.
    EXPECT_NEAR(page.x, content.x1 - content.x0 + 144, 1e-9);
    EXPECT_NEAR(page.y, content.y1 - content.y0 + 144, 1e-9);
}

// With no map converted there is no document to return, so the map's own error is thrown to the
// caller instead of being queued.
TEST_F(PreviousGenerationImportTest, TheOnlyMapThatFailsEndsTheImport) {
    OldMap vessik;
    vessik.projectionCode = 877;  // an entry the catalogue does not hold
    EXPECT_NE(TextOf([&] { PreviousGenerationImport::ImportLumora2Document(UTF8String(Write({vessik}))); })
                  .find("Nystrom"),
              std::string::npos);
    // With an earlier map converted, a failing last map is left out.
    const auto model = PreviousGenerationImport::ImportLumora2Document(UTF8String(Write({Conic(), vessik})));
    EXPECT_EQ(Order(model), "M");
    // The queue is not emptied between the two imports, so a count of 2 (the failed map and the
    // summary) also shows that the import that threw queued nothing.
    EXPECT_EQ(TakeErrors().size(), 2u);
}

TEST_F(PreviousGenerationImportTest, FilesThatCannotBeOpenedOrRead) {
    const std::string missing = folder.Path("no such document");
    EXPECT_EQ(TextOf([&] { PreviousGenerationImport::ImportLumora2Document(UTF8String(missing)); }),
              "Cannot open " + missing + ", errno 2");
    auto bytes = Lumora2Test::Document({Conic()});
    // One missing byte at the end is enough to make the whole read fail, though the map before it
    // is nearly complete.
    bytes.resize(bytes.size() - 1);
    const std::string cut = folder.Path("cut");
    WriteWholeFile(cut, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(TextOf([&] { PreviousGenerationImport::ImportLumora2Document(UTF8String(cut)); }),
              "Lumora2: The file ended unexpectedly");
    OldMap unknown = Conic();
    // Unlike 877 and 898, which the reader accepts and the conversion then turns down, this code
    // is refused while reading, hence the "Lumora2:" prefix.
    unknown.projectionCode = 45;
    EXPECT_EQ(TextOf([&] { PreviousGenerationImport::ImportLumora2Document(UTF8String(Write({unknown}))); }),
              "Lumora2: Document contains an unknown projection");
}

}  // namespace
