// The example script as the main job runs it: its maps show the gallery's earth image whatever
// databases the user keeps for new maps (none on a fresh machine), and the user's choice is the
// same after the run as before it.

#include "../PageExport.h"
#include "../ScriptCommand.h"

#include "DrainedErrorQueue.h"
#include "TestRoot.h"
#include "ToolRun.h"

#include "appshell/ErrorDisplay.h"
#include "controller/newmap/NewMapPreferences.h"
#include "document/model/Model.h"
#include "document/model/ModelObject.h"
#include "map/settings/MapAttributes.h"

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kScriptEarth = "/usr/share/xplanet/images/earth.jpg";
const char* const kExampleScript = "framework/src/controller/scripting/examples/World in three projections.lua";

class ExampleScript : public DrainedErrorQueueAndPreferences {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kScriptEarth))
            GTEST_SKIP() << "the earth image " << kScriptEarth << " is not installed (Debian package xplanet-images)";
        DrainedErrorQueueAndPreferences::SetUp();
        NewMapPreferences::ResetForTesting();
    }
    void TearDown() override {
        NewMapPreferences::ResetForTesting();
        DrainedErrorQueueAndPreferences::TearDown();
    }

    TestRoot root;
    ErrorDisplay::HeadlessMainWindow window;
};

std::vector<std::string> Paths(const std::vector<DatabaseAttr::Class>& databases) {
    std::vector<std::string> paths;
    for (const DatabaseAttr::Class& record : databases) paths.push_back(record.fLink.GetPath().s);
    return paths;
}

TEST_F(ExampleScript, ItsMapsShowTheEarthOnAFreshMachine) {
    const std::shared_ptr<Model> model = TestMenu::RunScriptOnRasterImage(kExampleScript, kScriptEarth);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(window.BoxesShown(), 0);
    std::size_t maps = 0;
    for (const auto& item : model->GetRoot()->GetChild(0)->GetChildren()) {
        const auto* map = dynamic_cast<MapSettings::Class*>(item.get());
        if (!map) continue;
        ++maps;
        const auto databases = std::any_cast<std::vector<DatabaseAttr::Class>>(map->GetAttribute(MapAttribute::kDatabases));
        EXPECT_EQ(Paths(databases), std::vector<std::string>{kScriptEarth});
    }
    EXPECT_EQ(maps, 3u);
    // The user's choice was absent and is absent again.
    EXPECT_FALSE(NewMapPreferences::Get().HasDatabases());

    // The exported page shows the oceans: a good share of its pixels are blue, where maps without
    // a raster database would leave the page white under the graticule.
    const std::string tiff = root.Temp() + "/world.tif";
    ASSERT_TRUE(TestMenu::ExportPage(model, tiff, [](ExportDocument::ExportOptions& options) { options.alpha = false; }));
    const std::string rgb = RunTool("convert -quiet '" + tiff + "[0]' -background white -flatten -depth 8 rgb:-").output;
    ASSERT_GT(rgb.size(), 3u);
    std::size_t blue = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int r = std::uint8_t(rgb[i]), g = std::uint8_t(rgb[i + 1]), b = std::uint8_t(rgb[i + 2]);
        blue += b > r + 20 && b > g;
    }
    EXPECT_GT(blue * 5, rgb.size() / 3) << blue << " blue pixels of " << rgb.size() / 3;
}

TEST_F(ExampleScript, TheUsersChoiceOfNewMapDatabasesComesBack) {
    // Absent, an empty list and a list of one: each is what the preference holds afterwards,
    // also when the script is not found.
    DatabaseAttr::Class own;
    own.fLink.SetPath(UTF8String(root.Temp() + "/own.tif"));
    own.fKind = DatabaseAttr::kRasterImage;
    own.fActive = true;
    const std::optional<std::vector<DatabaseAttr::Class>> choices[] = {std::nullopt, std::vector<DatabaseAttr::Class>{},
                                                                        std::vector<DatabaseAttr::Class>{own}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice ? std::to_string(choice->size()) + " databases" : std::string("no choice"));
        NewMapPreferences& preferences = NewMapPreferences::Get();
        if (choice)
            preferences.SetDatabases(*choice);
        else
            preferences.ResetDatabases();
        EXPECT_EQ(TestMenu::RunScriptOnRasterImage("no such script", kScriptEarth), nullptr);
        // As stored, not only as held: read back from the preference store.
        NewMapPreferences::ResetForTesting();
        ASSERT_EQ(NewMapPreferences::Get().HasDatabases(), choice.has_value());
        if (choice) {
            EXPECT_EQ(Paths(NewMapPreferences::Get().GetDatabases()), Paths(*choice));
        }
    }
}

}  // namespace
