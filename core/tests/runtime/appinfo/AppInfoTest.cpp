// What the program says of itself: the escaping of page names and report text, the manual's
// place, the screen resolution maps are drawn for, the preference read behind it and the memory.

#include "runtime/appinfo/AppInfo.h"
#include "runtime/appinfo/WebText.h"

#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PersistStream.h"
#include "runtime/persist/PreferenceStore.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EscapeCase {
    const char* text;
    const char* escaped;
};

TEST(EscapeForURL, SpacesUnderlinedSafeBytesKeptEveryOtherByteInHex) {
    const EscapeCase cases[] = {
        {"Azimuthal equidistant (spherical)", "Azimuthal_equidistant_(spherical)"},
        {"a/b", "a$2Fb"},
        {"\xC3\xA9", "$C3$A9"},                          // U+00E9, each byte
        {"-.+!'(),", "-.+!'(),"},                        // the safe punctuation
        {"A:Z?a&z=0#9%$_~", "A$3AZ$3Fa$26z$3D0$239$25$24$5F$7E"},
        {"\t\x7F", "$09$7F"},
        {"", ""},
    };
    for (const EscapeCase& c : cases) EXPECT_EQ(EscapeForURL(UTF8String(c.text)).s, c.escaped) << c.text;
    // A NUL byte inside the text is a byte like any other.
    EXPECT_EQ(EscapeForURL(UTF8String(std::string("a\0b", 3))).s, "a$00b");
}

TEST(EscapeHTMLEntities, MarkupAndNonASCIIBecomeReferencesOfUTF16Units) {
    const EscapeCase cases[] = {
        {"a & b < c > d", "a &#38; b &#60; c &#62; d"},
        {"say \"hi\" 'there'", "say \"hi\" 'there'"},       // quotes stay
        {"\xC3\xA9", "&#233;"},                             // U+00E9
        {"\xF0\x9F\x98\x80", "&#55357;&#56832;"},            // U+1F600: both halves of the pair
        {"\x7F", "&#127;"},
        {"~", "~"},
        {"C:\\Maps\\world.lum3", "C:&#92;Maps&#92;world.lum3"},  // a Windows path reads whole
        {"line\r\nnext", "line\r\nnext"},
        {"\xFF", ""},                                       // ill-formed UTF-8: nothing
    };
    for (const EscapeCase& c : cases) EXPECT_EQ(EscapeHTMLEntities(UTF8String(c.text)).s, c.escaped) << c.text;
}

TEST(StreamInt, DecimalWithALeadingMinus) {
    EXPECT_EQ(Formatting::StreamInt(0).s, "0");
    EXPECT_EQ(Formatting::StreamInt(42).s, "42");
    EXPECT_EQ(Formatting::StreamInt(-7).s, "-7");
    EXPECT_EQ(Formatting::StreamInt(INT32_MIN).s, "-2147483648");
    EXPECT_EQ(Formatting::StreamInt(INT32_MAX).s, "2147483647");
}

class AppInfoTest : public testing::Test {
protected:
    void SetUp() override { PreferenceStore::Install(std::make_shared<PreferenceStore>()); }
    void TearDown() override { AppInfo::SetScreenQuery(nullptr); }
    TestRoot fRoot;
};

TEST_F(AppInfoTest, TheManualLiesBesideTheSampleDocumentsFolder) {
    UTF8String path("untouched");
    ASSERT_TRUE(AppInfo::ManualPath(path));
    EXPECT_EQ(path.s, fRoot.Path() + "/common/Quillfen/Lumora/Version 3/Lumora Manual.pdf");
}

TEST_F(AppInfoTest, ScreenResolutionIsTheCustomOneUnlessTurnedOff) {
    double screen = 1.25;
    static double* gScreen = nullptr;
    gScreen = &screen;
    AppInfo::SetScreenQuery([] { return *gScreen; });

    // Absent preferences: the custom resolution is used, and it is 1 (72 pixels per inch).
    EXPECT_TRUE(AppInfo::UseCustomResolution());
    EXPECT_EQ(AppInfo::CustomResolution(), 1.0);
    EXPECT_EQ(AppInfo::ScreenResolution(), 1.0);

    PreferenceStore::SetDouble("customResolution", 4.0);
    EXPECT_EQ(AppInfo::ScreenResolution(), 4.0);
    EXPECT_EQ(AppInfo::ScaledScreenResolution(), 4.0);

    // Turned off: the screen's own, read anew on every call.
    PreferenceStore::SetBool("useCustomResolution", false);
    EXPECT_EQ(AppInfo::ScreenResolution(), 1.25);
    screen = 2;
    EXPECT_EQ(AppInfo::ScaledScreenResolution(), 2.0);

    // Without a user interface the screen counts as 72 pixels per inch.
    AppInfo::SetScreenQuery(nullptr);
    EXPECT_EQ(AppInfo::ScreenResolution(), 1.0);
    EXPECT_EQ(CoreUI::ResetScreenResolutionScale(), 1.0);
}

TEST_F(AppInfoTest, ADoubleIsReadOnlyFromARecordOfItsType) {
    PreferenceStore store;
    PreferenceStore::SetRecord(store, "d", PersistTag::kDouble, [](PersistOStream& s) { s.WriteDouble(2.5); });
    PreferenceStore::SetRecord(store, "b", PersistTag::kBool, [](PersistOStream& s) { s.WriteBool(true); });
    EXPECT_EQ(PreferenceStore::GetDouble(store, "d", 9), 2.5);
    EXPECT_EQ(PreferenceStore::GetDouble(store, "absent", 9), 9);
    EXPECT_EQ(PreferenceStore::GetDouble(store, "b", 9), 9);
}

TEST_F(AppInfoTest, PhysicalMemoryIsTheMachines) {
    // This machine tells: more than the 1 GiB assumed when it does not.
    EXPECT_GT(AppInfo::PhysicalMemorySize(), std::uint64_t{1} << 30);
}

}  // namespace
