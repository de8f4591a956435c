/*
 * Checks a clipboard of map attributes that is shared by the whole process. CopyAttributes reads
 * typed values by number from an IMapAttributes, here FakeMap, and keeps its own copies; a paste
 * names groups, the groups give keys, and BuildBag or GatherAttributes delivers the values under
 * those keys. As the clipboard outlives each test, tests that look at copied values make their own
 * copy first, and only the first test depends on finding it empty.
 */
#include "uimodel/pasteattributes/PasteAttributes.h"

#include "graphics/linestyles/LineStyles.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "mapdata/record/DatabaseAttr.h"
#include "numerics/graticule/Graticule.h"
#include "projection/parameters/DistortionSpec.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projectionbase/ProjectionCenter.h"
#include "runtime/formatting/Formatting.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace {

namespace PA = PasteAttributes;

// A map's settings as the clipboard reads them: a value of the right type under every key, the
// shared objects kept here as changeable objects so that a test can change the source.
class FakeMap final : public PA::IMapAttributes {
public:
    // The stored types must match exactly, because std::any_cast does not convert. Hence the
    // explicit std::uint16_t, the pointers to const, and a std::string under 31 where 5 has a
    // UTF8String. The shared objects are ready at this point, since member initializers run before
    // the constructor's body.
    FakeMap() {
        values[1] = 2.5e7;
        values[3] = 4.0;
        values[5] = UTF8String("Bonne");
        // Shares the object instead of copying it, as do the other pointers below. A change made
        // through the map's own member is therefore visible through this value.
        values[6] = std::shared_ptr<const ProjectionParameterArray>(parameters);
        values[7] = std::shared_ptr<const Graticule::Class>(graticule);
        values[8] = ProjectionCenter();
        values[9] = std::shared_ptr<const Datum>(datum);
        values[10] = std::vector<DatabaseAttr::Class>(2);
        values[11] = std::shared_ptr<const UserPathSpec>(boundary);
        values[12] = std::shared_ptr<const LineStyles>(lineStyles);
        values[13] = std::uint16_t{2};
        values[14] = std::array<double, 4>{1, 0, 0, 1};
        values[15] = 1;
        values[18] = std::shared_ptr<const IInterruption::Base>(interruption);
        values[20] = 3;
        values[21] = std::shared_ptr<const DistortionSpec>(distortion);
        // An empty pointer, but of the right type: the cast succeeds, and a map without cropping
        // can be copied.
        values[22] = std::shared_ptr<const PostProjectionCropping>();
        values[23] = 1;
        values[25] = 2;
        values[27] = std::uint16_t{1};
        values[29] = 0.5;
        values[30] = true;
        values[31] = std::string("undistorted location");
    }
    // Returning the std::any by value copies the pointer in it, not the object behind it.
    // Independence from the source has to come from CopyAttributes.
    std::any Get(int key) const override {
        const auto found = values.find(key);
        // Erasing a key from values is thus enough to make a copy fail.
        if (found == values.end()) throw Formatting::Exception("MapPageItem::Get() -- Map attribute hasn't been added to switch.");
        return found->second;
    }

    std::shared_ptr<ProjectionParameterArray> parameters = std::make_shared<ProjectionParameterArray>();
    std::shared_ptr<Graticule::Class> graticule = std::make_shared<Graticule::Impl>(10, 15);
    std::shared_ptr<Datum> datum = std::make_shared<Datum>(Datum::WGS84());
    std::shared_ptr<UserPathSpec> boundary = std::make_shared<GlobalUserPathSpec>();
    std::shared_ptr<LineStyles> lineStyles = std::make_shared<LineStyles>();
    std::shared_ptr<IInterruption::Base> interruption = IInterruption::MakeNil();
    std::shared_ptr<DistortionSpec> distortion = DistortionSpec::NewMapDefault();
    std::map<int, std::any> values;
};

// Keeps the order in which the bag is walked. The expected lists are ascending, so they check that
// order too.
std::vector<int> KeysOf(const PA::AttributeBag& bag) {
    std::vector<int> keys;
    for (const auto& [key, value] : bag) keys.push_back(key);
    return keys;
}

// The clipboard is one per process: this test means something only before any other copies
// (as when the tests run one per process, or in their order of definition).
TEST(PasteAttributes, NothingIsPastedBeforeTheFirstCopy) {
    if (PA::HasCopiedAttributes()) GTEST_SKIP() << "another test of this process copied first";
    bool applied = false;
    PA::GatherAttributes({2, 3}, [&](const PA::AttributeBag&) { applied = true; });
    // Without a copy the callback is not called at all, unlike a copy with no chosen group, which
    // delivers an empty bag.
    EXPECT_FALSE(applied);
    EXPECT_TRUE(PA::BuildBag({2, 3}).empty());
}

TEST(PasteAttributes, TheSeventeenGroupsInDialogOrderWithTheirKeys) {
    // Both lists start with old content, to show that ListGroups replaces it rather than
    // appending.
    std::vector<int> identifiers = {99};
    std::vector<UTF8String> names = {UTF8String("stale")};
    PA::ListGroups(identifiers, names);
    struct Row {
        int identifier;
        const char* name;
        std::vector<int> keys;
    };
    // An identifier is not a position: 13 and 14 stand fourth and fifth. Nor is the order strictly
    // alphabetical, as "Affine transformation" comes after "Resolution". Callers have to use the
    // identifier that stands beside the name.
    const std::vector<Row> rows = {
        {0, "Boundaries", {11, 15, 22}},      {1, "Databases", {10}},
        {2, "Datum", {9, 20}},                {13, "Distortion Visualization", {21, 23}},
        {14, "Generalization", {25, 29, 30}}, {3, "Graticule", {7}},
        {4, "Interruptions", {18}},           {5, "Line Styles", {12}},
        {6, "Nominal Scale", {1}},            {7, "Projection", {5}},
        {8, "Projection Center", {8}},        {9, "Projection Parameters", {6}},
        {10, "Quality", {13}},                {11, "Resolution", {3}},
        {12, "Affine transformation", {14}},  {15, "Tissot Indicatrices", {27}},
        {16, "Undistorted Location", {31}},
    };
    ASSERT_EQ(identifiers.size(), rows.size());
    ASSERT_EQ(names.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(identifiers[i], rows[i].identifier) << i;
        EXPECT_EQ(names[i].s, rows[i].name) << i;
        EXPECT_EQ(PA::KeysOfGroup(rows[i].identifier), rows[i].keys) << rows[i].name;
    }
    // 17 is one past the highest identifier, 16.
    EXPECT_TRUE(PA::KeysOfGroup(17).empty());
    // The 23 keys are the groups' keys put together. No key belongs to two groups, and none is
    // copied that no group can paste.
    EXPECT_EQ(PA::CopiedKeys(), (std::vector<int>{1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 20, 21, 22, 23, 25,
                                                  27, 29, 30, 31}));
}

TEST(PasteAttributes, TheChosenGroupsGiveExactlyTheirKeys) {
    FakeMap map;
    PA::CopyAttributes(map);
    ASSERT_TRUE(PA::HasCopiedAttributes());
    // Each case pairs group identifiers with the keys expected. Groups 2 and 3 bring {9, 20} and
    // {7}, which merge to 7, 9, 20.
    const std::vector<std::pair<std::vector<int>, std::vector<int>>> cases = {
        {{2, 3}, {7, 9, 20}},            // Datum and Graticule
        {{0}, {11, 15, 22}},             // Boundaries
        {{99, 7}, {5}},                  // an unknown identifier adds nothing
        {{}, {}},
        {{6, 11, 12, 16}, {1, 3, 14, 31}},
    };
    for (const auto& [groups, keys] : cases) {
        std::vector<PA::AttributeBag> applied;
        PA::GatherAttributes(groups, [&](const PA::AttributeBag& bag) { applied.push_back(bag); });
        ASSERT_EQ(applied.size(), 1u);  // handed over even when empty
        EXPECT_EQ(KeysOf(applied[0]), keys);
    }
    // A map without cropping gives an empty pointer under key 22.
    const auto bag = PA::BuildBag({0});
    EXPECT_EQ(std::any_cast<const std::shared_ptr<const PostProjectionCropping>&>(bag.at(22)), nullptr);
}

TEST(PasteAttributes, TheClipboardHoldsCopiesTakenAtTheTimeOfTheCopy) {
    FakeMap map;
    PostProjectionCropping cropping;
    cropping.fConstrained = true;
    // Replaces the empty cropping, so that this pointer is copied in depth as well.
    map.values[22] = std::shared_ptr<const PostProjectionCropping>(std::make_shared<PostProjectionCropping>(cropping));
    map.values[10] = std::vector<DatabaseAttr::Class>(3);
    PA::CopyAttributes(map);

    // Change the source map after the copy.
    map.datum->CopyFrom(Datum::DefaultSphere());
    // The datum was changed in place through the shared object, while these two values are
    // replaced in the map. The clipboard must be untouched by either kind of change.
    map.values[10] = std::vector<DatabaseAttr::Class>(1);
    map.values[1] = 1.0;

    // These groups cover all the keys examined below, for example 9 through group 2 and 21 through
    // group 13.
    const PA::AttributeBag bag = PA::BuildBag({0, 1, 2, 3, 4, 5, 6, 9, 13});
    const auto& datum = std::any_cast<const std::shared_ptr<const Datum>&>(bag.at(9));
    ASSERT_TRUE(datum);
    EXPECT_TRUE(datum->Equals(Datum::WGS84()));
    // Shows that the source really did change; otherwise the comparison before it would prove
    // nothing.
    EXPECT_FALSE(datum->Equals(*map.datum));
    EXPECT_EQ(std::any_cast<const std::vector<DatabaseAttr::Class>&>(bag.at(10)).size(), 3u);
    EXPECT_EQ(std::any_cast<double>(bag.at(1)), 2.5e7);
    // Every shared object is the clipboard's own.
    EXPECT_NE(std::any_cast<const std::shared_ptr<const ProjectionParameterArray>&>(bag.at(6)), map.parameters);
    EXPECT_NE(std::any_cast<const std::shared_ptr<const Graticule::Class>&>(bag.at(7)), map.graticule);
    EXPECT_NE(std::any_cast<const std::shared_ptr<const UserPathSpec>&>(bag.at(11)), map.boundary);
    EXPECT_NE(std::any_cast<const std::shared_ptr<const LineStyles>&>(bag.at(12)), map.lineStyles);
    EXPECT_NE(std::any_cast<const std::shared_ptr<const IInterruption::Base>&>(bag.at(18)), map.interruption);
    EXPECT_NE(std::any_cast<const std::shared_ptr<const DistortionSpec>&>(bag.at(21)), map.distortion);
    const auto& copiedCropping = std::any_cast<const std::shared_ptr<const PostProjectionCropping>&>(bag.at(22));
    ASSERT_TRUE(copiedCropping);
    EXPECT_TRUE(copiedCropping->fConstrained);
    // The content is equal but the object is another one, so a later change to the source cannot
    // reach the clipboard.
    EXPECT_NE(copiedCropping, std::any_cast<const std::shared_ptr<const PostProjectionCropping>&>(map.values[22]));

    // Two pastes of one copy, onto as many targets as the caller has, carry the same objects.
    const PA::AttributeBag again = PA::BuildBag({2});
    // Copying takes place at the copy, not at the paste. Pasted maps can therefore share one
    // object, which is why it is handed out as const and must not be changed in place.
    EXPECT_EQ(std::any_cast<const std::shared_ptr<const Datum>&>(again.at(9)), datum);
}

TEST(PasteAttributes, AFailedCopyLeavesTheClipboardAsItWas) {
    FakeMap first;
    PA::CopyAttributes(first);
    FakeMap missing;
    // 31 comes last in CopiedKeys, so a copy that follows that order has read the other values
    // before it fails.
    missing.values.erase(31);
    EXPECT_THROW(PA::CopyAttributes(missing), Formatting::Exception);
    FakeMap mistyped;
    mistyped.values[9] = Datum::WGS84();  // a datum by value, not the shared constant object
    // A marker: if the failed copy had stored anything before key 9 stopped it, 7.0 would show up
    // under key 1 instead of the first map's 2.5e7.
    mistyped.values[1] = 7.0;
    EXPECT_THROW(PA::CopyAttributes(mistyped), std::bad_any_cast);
    EXPECT_EQ(std::any_cast<double>(PA::BuildBag({6}).at(1)), 2.5e7);
}

}  // namespace
