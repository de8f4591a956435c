// The information pages written from the catalogue: every registered name finds a page through
// ProjectionInfoPage once they are written, each page names its projection, its class and its
// properties, and a parameter's accepted values are what its filter takes.

#include "catalogue/registry/ProjectionInfoPage.h"
#include "catalogue/registry/ProjectionInfoPages.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "projection/parameters/IntegerParameterValues.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/appinfo/WebText.h"

#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

// Builds the pages in memory with MakeAll and checks them in three ways. The first test gives
// MakeAll a function that names pictures, writes the pages out and then looks the registry's
// entries up through ProjectionInfoPage, so the writing has to come before the lookup. The second
// calls MakeAll without that function and compares page text by projection name. The third needs
// no pages: it hands single parameters with small local filters to AcceptedValues and compares the
// wording.
bool Contains(const UTF8String& text, const std::string& part) { return text.s.find(part) != std::string::npos; }

TEST(ProjectionInfoPages, EveryRegisteredNameFindsAPageThatNamesItsProjection) {
    // Must stand before the folder is asked for, because the information folder lies under this
    // root while it is in force.
    TestRoot root;
    const std::vector<ProjectionInfoPages::Page> pages =
        ProjectionInfoPages::MakeAll([](const UTF8String& name) { return UTF8String(EscapeForURL(name).s + ".jpg"); });
    const UTF8String folder = File::GetFolderPath(File::kProjectionInfoFolder);
    std::set<std::string> files;
    for (const auto& page : pages) {
        // insert reports false for a name already in the set. Two pages sharing a file name would
        // overwrite each other, and the lookup below would still find a file, so only this check
        // notices.
        EXPECT_TRUE(files.insert(page.fileName.s).second) << "two pages write " << page.fileName.s;
        File::WriteAll(File::Concat(folder, page.fileName), page.html.s);
        const std::string title = EscapeHTMLEntities(page.name).s;
        EXPECT_TRUE(Contains(page.html, "<h1>" + title + "</h1>")) << page.name.s;
        // The name is escaped twice: for the URL, as the function above does, and then as HTML,
        // because the address sits inside an attribute.
        EXPECT_TRUE(Contains(page.html, "<img src=\"" + EscapeHTMLEntities(EscapeForURL(page.name)).s + ".jpg\""))
            << page.name.s;
        EXPECT_TRUE(Contains(page.html, "<p>Class: ")) << page.name.s;
        EXPECT_TRUE(Contains(page.html, "<h2>Properties</h2>")) << page.name.s;
        EXPECT_TRUE(Contains(page.html, "<h2>Parameters</h2>")) << page.name.s;
    }
    std::vector<std::shared_ptr<const ProjectionManager::Entry>> entries;
    ProjectionManager::GetAllDescriptors(entries);
    // A registry that came back empty would let the loop below pass without checking anything, so
    // the test stops here instead.
    ASSERT_GT(entries.size(), 200u);
    for (const auto& entry : entries) {
        UTF8String path;
        EXPECT_TRUE(ProjectionInfoPage(entry->name, path)) << entry->name.s << " has no page";
    }
}

// What the catalogue says of some projections it knows, on their pages.
TEST(ProjectionInfoPages, PagesSayWhatTheCatalogueKnows) {
    TestRoot root;
    // Keyed by the page's exact name, so the cases below must match its case, as "azimuthal
    // equidistant" does.
    std::map<std::string, UTF8String> pages;
    for (auto& page : ProjectionInfoPages::MakeAll()) pages[page.name.s] = page.html;
    struct Case {
        const char* name;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"Mercator", {"Class: Cylindric.", "Conformal.", "<h2>Aspects</h2>"}},
        {"Mollweide", {"Class: Pseudocylindric.", "Equal-area."}},
        {"Robinson", {"A compromise: neither equal-area nor conformal.", "<td>Computational style</td><td>Interpolation</td>"}},
        {"azimuthal equidistant", {"Class: Azimuthal.", "Equidistant."}},
        {"Bonne", {"<h2>Presets</h2>", "<li>Werner"}},
    };
    for (const Case& c : cases) {
        const auto page = pages.find(c.name);
        // Has to be an ASSERT: the lines below dereference the iterator, which is not allowed at
        // end().
        ASSERT_NE(page, pages.end()) << c.name;
        EXPECT_TRUE(page->second.s.find("<img") == std::string::npos) << "no picture was named";
        for (const std::string& part : c.parts) EXPECT_TRUE(Contains(page->second, part)) << c.name << ": " << part;
    }
}

TEST(ProjectionInfoPages, AcceptedValuesAreWhatTheFilterTakes) {
    // Takes its lower end and refuses its upper one: -2.5 passes and 179 does not. The wording
    // must therefore differ at the two ends, "at least" for the first and "below" for the second.
    struct RangeFilter : RealFilter {
        bool IsValid(const double& x) const override { return x >= -2.5 && x < 179; }
        bool Filter(const double& x, double& stored) const override {
            if (!IsValid(x)) return false;
            stored = x;
            return true;
        }
    };
    // The other way round from RangeFilter: -90 is refused and 90 is taken, which gives "above"
    // and "at most". The limits are compared in degrees.
    struct LatitudeLimit : DegreesFilter {
        bool IsValid(const lum::Degrees& x) const override { return x.ToScalar() > -90 && x.ToScalar() <= 90; }
        bool Filter(const lum::Degrees& x, lum::Degrees& stored) const override {
            if (!IsValid(x)) return false;
            stored = x;
            return true;
        }
    };
    struct Case {
        std::shared_ptr<ProjectionParameterValue> value;
        const char* accepted;
    };
    const Case cases[] = {
        {std::make_shared<RealParameterValue>(UTF8String("w"), 1.0), "any"},
        {std::make_shared<RealParameterValue>(UTF8String("w"), 1.0, std::make_shared<RangeFilter>()),
         "at least -2.5 and below 179"},
        {std::make_shared<DegreesParameterValue>(UTF8String("phi"), 30.0, std::make_shared<LatitudeLimit>()),
         "above -90 and at most 90"},
        // Its own value refused: nothing can be said from it.
        {std::make_shared<RealParameterValue>(UTF8String("w"), 500.0, std::make_shared<RangeFilter>()), ""},
    };
    for (const Case& c : cases) {
        // Formatted before the call, so that a value AcceptedValues changed and did not put back
        // would show in the second comparison.
        const std::string before = c.value->Format().s;
        EXPECT_EQ(ProjectionInfoPages::AcceptedValues(*c.value).s, c.accepted) << before;
        EXPECT_EQ(c.value->Format().s, before) << "the parameter itself is left as it was";
    }
}

}  // namespace
