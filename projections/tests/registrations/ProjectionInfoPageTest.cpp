// A projection's information page: named after its entry's first menu name, escaped, in the
// projection-information folder; only names the registry knows have one.

#include "catalogue/registry/ProjectionInfoPage.h"
#include "catalogue/registry/ProjectionRegistry.h"

#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProjectionInfoPage, PrimaryNamesGiveTheirEscapedPageWhichExistsOnlyWhenWritten) {
    TestRoot root;
    ProjectionManager::FindEntry(UTF8String("Ptolemy II"));  // builds the registry
    const std::string folder = root.Path() + "/common/Quillfen/Lumora/Version 3/ProjectionInfo/";
    struct Case {
        const char* name;
        const char* page;
    };
    const Case cases[] = {
        {"Ptolemy II", "Ptolemy_II.html"},
        {"Al-B\u012Br\u016Bn\u012B", "Al-B$C4$ABr$C5$ABn$C4$AB.html"},
    };
    for (const Case& c : cases) {
        UTF8String path;
        EXPECT_FALSE(ProjectionInfoPage(UTF8String(c.name), path)) << c.name;
        EXPECT_EQ(path.s, folder + c.page);
        File::WriteAll(path, "<html></html>");
        EXPECT_TRUE(ProjectionInfoPage(UTF8String(c.name), path)) << c.name;
    }
    // Another name of the same entry finds the same page.
    UTF8String synonym;
    EXPECT_TRUE(ProjectionInfoPage(UTF8String("Ptolemy's homeotheric"), synonym));
    EXPECT_EQ(synonym.s, folder + "Ptolemy_II.html");
    // A name the registry does not know has no page, and the path stays as it was.
    UTF8String path("untouched");
    EXPECT_FALSE(ProjectionInfoPage(UTF8String("No such projection"), path));
    EXPECT_EQ(path.s, "untouched");
}

}  // namespace
