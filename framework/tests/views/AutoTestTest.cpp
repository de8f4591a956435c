// The automatic map gallery: the unique names it walks, its rows and captions, the lines it
// prints, its index range, wrapping and centre offsets, its waiting and its stop on failure, and a
// run over the whole catalogue.

#include "views/document/AutoTest.h"

#include "ViewTestSupport.h"

#include "DrainedErrorQueue.h"

#include "document/file/LumDocument.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

using namespace ViewTest;

namespace {

// Builds the shape the name source delivers: one inner list per projection, holding that
// projection's names with the first one leading. An empty inner list stands for a projection
// without names and is kept.
std::vector<std::vector<UTF8String>> Projections(std::initializer_list<std::vector<const char*>> lists) {
    std::vector<std::vector<UTF8String>> projections;
    for (const auto& names : lists) {
        projections.emplace_back();
        for (const char* name : names) projections.back().emplace_back(name);
    }
    return projections;
}

// Runs the gallery without a window. The hooks catch its printed lines, feed it a short list of
// names and tell it whether something is drawing, while the fixture's controller and dialog texts
// decide what is placed.
class Gallery : public DrainedErrorQueueAndPreferences {
protected:
    void SetUp() override {
        DrainedErrorQueueAndPreferences::SetUp();
        AutoTest::InstallOutput([this](const std::string& line) { lines.push_back(line); });
        AutoTest::InstallDrawingProbe([this] { return drawing; });
        // Nine projections with the indices 0 to 8. The last one is the central cylindric that the
        // centre offsets have to leave alone.
        AutoTest::InstallNameSource([] {
            return Projections({{"p0"}, {"p1"}, {"p2"}, {"p3"}, {"p4"}, {"p5"}, {"p6"}, {"p7"}, {"central cylindric"}});
        });
        // Each projection's maps a different height, so the rows' centring shows.
        f.controller->mapSize = [](const UTF8String& name, std::int32_t kind) {
            // The last character's code modulo 4 picks the height: p0 gives 40, p1 50, p2 60, p3
            // 70, and p4 is back at 40. Distortion maps, kind 2, are 5 taller.
            return Vector2(100, 40 + 10.0 * (name.s.back() % 4) + (kind == 2 ? 5 : 0));
        };
    }
    void TearDown() override {
        // The gallery is stopped and the hooks removed before the fixture goes away, because the
        // installed functions capture it and would otherwise reach its destroyed members.
        AutoTest::Stop();
        AutoTest::InstallOutput({});
        AutoTest::InstallDrawingProbe({});
        AutoTest::InstallNameSource({});
        DrainedErrorQueueAndPreferences::TearDown();
    }
    // Runs the gallery with these dialog texts (by position) to its end.
    void Run(std::int32_t kinds, std::map<int, std::string> texts = {}, int quality = 0) {
        f.ui->autoTest = [=](ViewDialogs::AutoTestFields& fields) {
            for (const auto& [index, text] : texts) fields.texts[index] = UTF8String(text);
            fields.quality = quality;
        };
        AutoTest::Start(f.model, kinds, f.controller, f.ui);
        // The test drives the steps itself. The limit of 1000 keeps a gallery that never finishes
        // from hanging the run, and the check after the loop then reports it.
        for (int i = 0; i < 1000 && AutoTest::IsRunning(); ++i) AutoTest::Step();
        EXPECT_FALSE(AutoTest::IsRunning());
    }
    // The placed maps, in placement order (the controller puts each new item first).
    std::vector<std::shared_ptr<TestMap>> Maps() const {
        std::vector<std::shared_ptr<TestMap>> maps;
        for (const auto& child : TopGroup(f.model)->GetChildren())
            if (auto map = std::dynamic_pointer_cast<TestMap>(child)) maps.insert(maps.begin(), map);
        return maps;
    }
    std::vector<std::shared_ptr<TestBox>> Labels() const {
        std::vector<std::shared_ptr<TestBox>> labels;
        // Only boxes with a caption count. As with the maps, inserting at the front turns the
        // child order back into placement order, so caption i belongs to map i.
        for (const auto& child : TopGroup(f.model)->GetChildren())
            if (auto label = std::dynamic_pointer_cast<TestBox>(child); label && !label->label.empty()) labels.insert(labels.begin(), label);
        return labels;
    }

    Fixture f;
    std::vector<std::string> lines;
    bool drawing = false;
};

TEST_F(Gallery, UniqueNamesKeepEachProjectionOnceUnderItsFirstName) {
    // {"B"} is dropped because B already appeared as a second name of the first projection. {"C",
    // "A"} stays, under C, although A was seen before, and the empty list adds nothing.
    const auto unique = AutoTest::UniqueProjectionNames(Projections({{"A", "B"}, {"B"}, {"C", "A"}, {"D"}, {}, {"A"}}));
    ASSERT_EQ(unique.size(), 3u);
    EXPECT_EQ(unique[0].s, "A");
    EXPECT_EQ(unique[1].s, "C");
    EXPECT_EQ(unique[2].s, "D");
}

TEST_F(Gallery, AllMapsPlacesBothKindsPerProjectionInOneRowWithCaptions) {
    // The kinds combine as bits, 1 for reprojections and 2 for distortions, so 3 asks for both.
    // Text 9 is the end of the index range and is itself excluded.
    Run(3, {{9, "3"}});  // names 0 to 2
    EXPECT_EQ(lines, (std::vector<std::string>{"0 = p0", "0 = p0", "1 = p1", "1 = p1", "2 = p2", "2 = p2"}));
    const auto maps = Maps();
    ASSERT_EQ(maps.size(), 6u);
    // The tallest map sets the band. With the sizes above that is p2's distortion at 65, so p0's
    // reprojection, 40 tall, starts at 30 + 12.5 = 42.5.
    double rowHeight = 0;
    for (const auto& map : maps) rowHeight = std::max(rowHeight, map->box.y1 - map->box.y0);
    double x = 30;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const auto& map = maps[i];
        EXPECT_EQ(std::any_cast<MapPageItemChurnDescriptor::DescriptorKind>(map->attributes.at(MapAttribute::kKind)),
                  i % 2 == 0 ? 1 : 2) << i;  // the reprojection first
        EXPECT_DOUBLE_EQ(map->box.x0, x) << i;
        // Centred on the row's band.
        EXPECT_DOUBLE_EQ(map->box.y0, 30 + (rowHeight - (map->box.y1 - map->box.y0)) / 2) << i;
        x = map->box.x1 + 15;
    }
    // One caption per map, its name, 2 mm (times the map's scale factor) under the map's edge.
    const auto labels = Labels();
    ASSERT_EQ(labels.size(), 6u);
    // This comes to about 31.52, so a caption begins about 178.7 points below its map and is about
    // 567 points tall.
    const double m = 1e-7 * 72 / 25.4 * 1000 / (360 / (6371007.0 * lum::kTwoPi));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // Two maps share each name, so captions 0 and 1 read p0, 2 and 3 read p1, and so on.
        EXPECT_EQ(labels[i]->label, "p" + std::to_string(i / 2));
        EXPECT_DOUBLE_EQ(labels[i]->box.x0, maps[i]->box.x0);
        EXPECT_NEAR(labels[i]->box.y0, maps[i]->box.y1 + m * 2 * 72 / 25.4, 1e-9);
        EXPECT_NEAR(labels[i]->box.y1 - labels[i]->box.y0, 18 * m, 1e-9);
    }
    // The page grew to hold them.
    const Vector2 size = dynamic_cast<ILumDocument&>(*f.model->GetRoot()).GetSize();
    EXPECT_GE(size.x, maps.back()->box.x1 + 45);
}

TEST_F(Gallery, DistortionsOnlyAndAnIndexRange) {
    // Texts 8 and 9 give the first index and the one past the last, so 5 and 7 run names 5 and 6.
    Run(2, {{8, "5"}, {9, "7"}});
    EXPECT_EQ(lines, (std::vector<std::string>{"5 = p5", "6 = p6"}));
    for (const auto& map : Maps())
        EXPECT_EQ(std::any_cast<MapPageItemChurnDescriptor::DescriptorKind>(map->attributes.at(MapAttribute::kKind)), 2);
}

TEST_F(Gallery, AWrapLimitOfZeroEndsTheRowAfterEveryProjection) {
    Run(1, {{1, "0"}, {9, "3"}});
    const auto maps = Maps();
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_EQ(maps[0]->box.x0, 30);
    EXPECT_EQ(maps[1]->box.x0, 10);  // later rows start at 10 points
    EXPECT_EQ(maps[2]->box.x0, 10);
    EXPECT_DOUBLE_EQ(maps[1]->box.y0, maps[0]->box.y1 + 60);
    EXPECT_DOUBLE_EQ(maps[2]->box.y0, maps[1]->box.y1 + 60);
    EXPECT_EQ(Labels().size(), 3u);
}

TEST_F(Gallery, CentreOffsetsMoveEveryCentreButCentralCylindrics) {
    struct Case {
        const char* text;
        double latitude;  // degrees the centre moves north
    };
    // The offset needs three angles separated by commas. A text that does not read that way, such
    // as "10°; 5°" or "ten", leaves the centre where it was, just like an offset of zeros.
    for (const Case c : {Case{"10°, 0°, 0°", 10}, Case{"0°, 0°, 0°", 0}, Case{"10°; 5°", 0}, Case{"ten", 0}}) {
        f.controller->newMapAttributes[MapAttribute::kCenter] = ProjectionCenter(0.1, 0.2, 0.3);
        // Starting at index 7 places p7, whose centre should move, and then the central cylindric,
        // whose centre should not.
        Run(1, {{6, c.text}, {8, "7"}});
        const auto maps = Maps();
        ASSERT_EQ(maps.size(), 2u) << c.text;
        const auto moved = std::any_cast<ProjectionCenter>(maps[0]->attributes.at(MapAttribute::kCenter));
        // For the first case this is 0.1 plus 10 degrees in radians, about 0.2745.
        EXPECT_NEAR(moved.GetLatitude(), 0.1 + c.latitude * lum::kRadiansPerDegree, 1e-15) << c.text;
        EXPECT_EQ(moved.GetLongitude(), 0.2);
        const auto kept = std::any_cast<ProjectionCenter>(maps[1]->attributes.at(MapAttribute::kCenter));
        EXPECT_EQ(kept.GetLatitude(), 0.1);  // "central cylindric"
        // The page is emptied so that the next case again finds exactly its own two maps.
        f.view->SelectAll();
        f.view->Delete();
        lines.clear();
    }
}

TEST_F(Gallery, SettingsAreGivenOnlyWhenTheyDifferFromTheDefaults) {
    Run(1, {{9, "1"}});
    EXPECT_EQ(Maps().at(0)->setCalls, 0);  // blank resolution, identity, draft: nothing set
    f.view->SelectAll();
    f.view->Delete();
    // Text 2 is the first coefficient of the affine transformation, with the others staying at the
    // identity's values, and text 7 is the resolution.
    Run(1, {{2, "2"}, {7, "3.5"}, {9, "1"}}, 2);
    const auto map = Maps().at(0);
    // All three settings arrive in a single call rather than one call each.
    EXPECT_EQ(map->setCalls, 1);
    EXPECT_EQ(std::any_cast<double>(map->attributes.at(MapAttribute::kResolution)), 3.5);
    EXPECT_EQ(std::any_cast<std::uint16_t>(map->attributes.at(MapAttribute::kRenderQuality)), 2);
    EXPECT_EQ(std::any_cast<MapAttribute::AffineValue>(map->attributes.at(MapAttribute::kAffineTransformation)),
              MapAttribute::AffineValue(2, 0, 0, 1));
}

TEST_F(Gallery, ItWaitsWhileAnythingDrawsAndStopsWhenAMapCannotBePlaced) {
    f.ui->autoTest = [](ViewDialogs::AutoTestFields&) {};
    AutoTest::Start(f.model, 1, f.controller, f.ui);
    drawing = true;
    // While the probe reports drawing, a step neither prints nor places anything, and the gallery
    // stays armed at the same name.
    AutoTest::Step();
    AutoTest::Step();
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(AutoTest::IsRunning());
    drawing = false;
    AutoTest::Step();
    EXPECT_EQ(lines.size(), 1u);
    f.controller->knowsProjection = [](const UTF8String& name) { return name.s != "p1"; };
    AutoTest::Step();
    EXPECT_FALSE(AutoTest::IsRunning());
    EXPECT_EQ(Maps().size(), 1u);
    std::vector<std::string> errors;
    // Popping takes each text off the queue, so the loop both collects the messages and empties
    // the queue.
    for (UTF8String text; ErrorMessages::Pop(text);) errors.push_back(text.s);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Did't add, aborting test"), errors.end());
    // Cancelling the dialog arms nothing; a closed document ends the gallery.
    f.ui->autoTest = nullptr;
    AutoTest::Start(f.model, 1, f.controller, f.ui);
    EXPECT_FALSE(AutoTest::IsRunning());
}

// The whole catalogue in the registry's order: every unique name is placed, or the gallery
// names the one it could not place and is run on from the next.
TEST_F(Gallery, OverTheWholeCatalogueEveryEntryIsPlaced) {
    // An empty source gives the gallery back its own list of names from the registry, in place of
    // the nine short ones.
    AutoTest::InstallNameSource({});
    f.controller->knowsProjection = [](const UTF8String& name) { return ProjectionManager::FindEntry(name) != nullptr; };
    f.controller->mapSize = [](const UTF8String&, std::int32_t) { return Vector2(20, 10); };
    const auto names = AutoTest::CopyUniqueProjectionNames();
    ASSERT_GT(names.size(), 200u);
    std::vector<std::string> missing;
    std::size_t first = 0;
    while (first < names.size()) {
        const std::size_t announced = lines.size();
        Run(1, {{8, std::to_string(first)}});
        // A run that prints nothing has no name left to try; without this exit the loop would
        // repeat the same start index for ever.
        if (lines.size() == announced) break;
        // Announced but not placed: the gallery stopped on it.
        if (Maps().size() + missing.size() < lines.size()) missing.push_back(lines.back());
        // A line starts with its index, and stoul stops at the first character that is not a
        // digit, so "41 = name" continues the gallery at 42.
        first = std::stoul(lines.back()) + 1;
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " not placed, first " << (missing.empty() ? "" : missing.front());
    EXPECT_EQ(Maps().size(), names.size());
    EXPECT_EQ(Labels().size(), names.size());
    EXPECT_EQ(lines.size(), names.size());
}

}  // namespace
