/*
 * Checks how settings from a common and a per-user XML file are found, merged and converted, and
 * what each accessor returns when a value is missing or unreadable. The fixture gives each test
 * its own pair of paths; a test writes the files and reloads, then reads back through typed
 * accessors or by raw key. The loaded settings are shared by the whole process, so files must be
 * written before the reload, and the fixture reloads again before it deletes them. One table of
 * keys, accessors and defaults drives the tests that cover the settings as a group.
 */
#include "runtime/settings/SpecialSettings.h"

#include "runtime/files/FileAccess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class SpecialSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        fFolder = fs::temp_directory_path() / ("lum-settings-" + std::to_string(getpid()));
        fs::create_directories(fFolder / "common");
        fs::create_directories(fFolder / "user");
    }
    void TearDown() override {
        // Must come before the folder goes: the settings are process-wide, and a later test would
        // otherwise start with the paths of this one.
        SpecialSettings::ReloadForTesting("", "");
        fs::remove_all(fFolder);
    }
    UTF8String Path(const char* which) const { return (fFolder / which / "specialsettings.xml").string(); }
    // A null text leaves that file unwritten but does not delete one from an earlier call in the
    // same test. Both paths are passed on either way, so a missing file is part of what is tested.
    void Use(const char* common, const char* user) {
        if (common) File::WriteAll(Path("common"), common);
        if (user) File::WriteAll(Path("user"), user);
        SpecialSettings::ReloadForTesting(Path("common"), Path("user"));
    }
    static std::string Setting(const char* key) {
        // The result of Get is ignored: a key that is not found shows because this text is left as
        // it was.
        UTF8String value = "(absent)";
        SpecialSettings::Get(key, value);
        return value.s;
    }

    fs::path fFolder;
};

struct Default {
    const char* key;
    // Returning double lets one table hold unsigned, floating-point and boolean accessors;
    // booleans compare as 0 and 1.
    std::function<double()> accessor;
    double value;
    const char* written;  // a readable value other than the default
};

// Each written text must convert to something other than the default beside it, or the test that
// every accessor reads its key fails. Hence "no" for the one boolean that defaults to 1.
const Default kDefaults[] = {
    {"threading/number_of_cores", [] { return SpecialSettings::NumberOfCores(); }, 0, "3"},
    {"map/max_linear_pixels", [] { return SpecialSettings::MaxLinearPixels(); }, 70000, "123"},
    {"map/max_linear_points", SpecialSettings::MaxLinearPoints, 27648, "1.5"},
    {"map/warn_above_percent_of_physical_memory", SpecialSettings::WarnAbovePercentOfPhysicalMemory, 50, "75"},
    {"map/warn_below_pixels_per_point", SpecialSettings::WarnBelowPixelsPerPoint, 0.5, "0.25"},
    {"map/warn_above_pixels_per_point", SpecialSettings::WarnAbovePixelsPerPoint, 8.333333333333334, "9"},
    {"map/clean_vector_databases", SpecialSettings::CleanVectorDatabases, 1, "no"},
    {"document/min_linear_points", SpecialSettings::DocumentMinLinearPoints, 72, "36"},
    {"document/max_linear_points", SpecialSettings::DocumentMaxLinearPoints, 27648, "1e4"},
    {"menu/show_test_menu", SpecialSettings::ShowTestMenu, 0, "yes"},
    {"menu/show_script_menu", SpecialSettings::ShowScriptMenu, 0, "TRUE"},
    {"menu/show_persist_history", SpecialSettings::ShowHistoryMenu, 0, "1"},
    {"export/offer_tiff_zip", SpecialSettings::OfferTiffZip, 0, "Y"},
};

// A settings file giving every key of the table the value `valueOf(entry)`, one element per group.
std::string FileWith(const std::function<std::string(const Default&)>& valueOf) {
    // Attributes are gathered by group first because only the first element of a group is read;
    // one element per key would hide all but the first key of "map".
    std::map<std::string, std::string> groups;
    for (const Default& d : kDefaults) {
        const std::string key = d.key;
        const std::size_t slash = key.find('/');
        // With "123", "map/max_linear_pixels" appends max_linear_pixels="123" to the group "map".
        groups[key.substr(0, slash)] += " " + key.substr(slash + 1) + "=\"" + valueOf(d) + "\"";
    }
    std::string text = "<specialsettings>\n";
    for (const auto& [group, attributes] : groups) text += "  <" + group + attributes + " />\n";
    return text + "</specialsettings>\n";
}

TEST_F(SpecialSettingsTest, WithoutFilesEverySettingHasItsDefault) {
    Use(nullptr, nullptr);
    for (const Default& d : kDefaults) {
        EXPECT_EQ(d.accessor(), d.value) << d.key;
        // Defaults come from the accessors alone; a lookup by key does not report them.
        EXPECT_EQ(Setting(d.key), "(absent)");
    }
}

TEST_F(SpecialSettingsTest, EveryAccessorReadsItsKey) {
    // The temporary string lives until the end of this statement, so the pointer stays valid while
    // the file is written.
    Use(nullptr, FileWith([](const Default& d) { return d.written; }).c_str());
    for (const Default& d : kDefaults) EXPECT_NE(d.accessor(), d.value) << d.key;
    // The loop only shows that the values left their defaults; these lines pin exact conversions,
    // including a fraction and an exponent.
    EXPECT_EQ(SpecialSettings::MaxLinearPixels(), 123u);
    EXPECT_EQ(SpecialSettings::MaxLinearPoints(), 1.5);
    EXPECT_EQ(SpecialSettings::DocumentMaxLinearPoints(), 1e4);
    EXPECT_FALSE(SpecialSettings::CleanVectorDatabases());
}

TEST_F(SpecialSettingsTest, UnreadableValuesFallBackToEachDefault) {
    // The word is neither a number nor a boolean. CleanVectorDatabases must still give 1, which
    // tells falling back apart from reading the word as false.
    Use(nullptr, FileWith([](const Default&) { return "maybe"; }).c_str());
    for (const Default& d : kDefaults) EXPECT_EQ(d.accessor(), d.value) << d.key;
}

TEST_F(SpecialSettingsTest, UserValueOverridesCommonValue) {
    Use("<specialsettings><map max_linear_pixels='50000' max_linear_points='100'/></specialsettings>",
        "<specialsettings><map max_linear_pixels='90000'/></specialsettings>");
    EXPECT_EQ(SpecialSettings::MaxLinearPixels(), 90000u);
    EXPECT_EQ(SpecialSettings::MaxLinearPoints(), 100);  // the user file lacks it: the common one holds
}

TEST_F(SpecialSettingsTest, UserFileIsReadWithoutACommonFile) {
    Use(nullptr, "<specialsettings><map max_linear_pixels='90000'/></specialsettings>");
    EXPECT_EQ(SpecialSettings::MaxLinearPixels(), 90000u);
}

TEST_F(SpecialSettingsTest, CommonFileAloneApplies) {
    Use("<specialsettings><map max_linear_pixels='50000'/></specialsettings>", nullptr);
    EXPECT_EQ(SpecialSettings::MaxLinearPixels(), 50000u);
}

TEST_F(SpecialSettingsTest, AFileWithAnotherRootOrBadXmlIsIgnored) {
    // In turn: a root in the wrong case, an unclosed root, an unquoted attribute and an empty
    // file. Had one of the first three been accepted, the result would be 90000 instead of the
    // common 50000.
    const char* bad[] = {
        "<SpecialSettings><map max_linear_pixels='90000'/></SpecialSettings>",
        "<specialsettings><map max_linear_pixels='90000'/>",
        "<specialsettings><map max_linear_pixels=90000/></specialsettings>",
        "",
    };
    for (const char* user : bad) {
        Use("<specialsettings><map max_linear_pixels='50000'/></specialsettings>", user);
        EXPECT_EQ(SpecialSettings::MaxLinearPixels(), 50000u) << user;
    }
    // The same rule for the common file: the menu stays hidden, its default, although the file
    // says yes.
    Use("<SpecialSettings><menu show_test_menu='yes'/></SpecialSettings>", "<specialsettings/>");
    EXPECT_FALSE(SpecialSettings::ShowTestMenu());
}

// Unlike the reload, which passes over a bad file, a direct Load throws, for a wrong root as for a
// missing file.
TEST_F(SpecialSettingsTest, LoadReportsTheWrongRoot) {
    File::WriteAll(Path("user"), "<settings/>");
    try {
        SpecialSettings::Load(Path("user"));
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Root XML tag in specialsettings.xml is not <specialsettings>");
    }
    EXPECT_THROW(SpecialSettings::Load(Path("missing")), std::exception);
}

TEST_F(SpecialSettingsTest, BooleanWords) {
    const std::pair<const char*, bool> cases[] = {
        {"yes", true}, {"y", true}, {"true", true}, {"1", true}, {" YES ", true}, {"True", true},
        {"maybe", false}, {"2", false}, {"", false}, {"yess", false},
    };
    for (const auto& [text, shown] : cases) {
        Use(nullptr, ("<specialsettings><menu show_test_menu='" + std::string(text) + "'/></specialsettings>").c_str());
        EXPECT_EQ(SpecialSettings::ShowTestMenu(), shown) << text;
    }
    // ShowTestMenu defaults to false, so the loop cannot tell a word read as false from an
    // unreadable one. This setting defaults to true, so only a real "no" turns it off.
    Use(nullptr, "<specialsettings><map clean_vector_databases='N'/></specialsettings>");
    EXPECT_FALSE(SpecialSettings::CleanVectorDatabases());
}

TEST_F(SpecialSettingsTest, NumberOfCores) {
    // Blanks around the digits are accepted; signs and trailing letters are not. 4294967296 is
    // 2^32, one more than a 32-bit unsigned holds. Since 0 is also the default, rejected texts
    // give the same result as a written 0.
    const std::pair<const char*, unsigned> cases[] = {
        {" 6 ", 6}, {"6", 6}, {"0", 0}, {"-2", 0}, {"four", 0}, {"6x", 0}, {"+6", 0}, {"4294967296", 0}, {"", 0},
    };
    for (const auto& [text, cores] : cases) {
        Use(nullptr, ("<specialsettings><threading number_of_cores='" + std::string(text) + "'/></specialsettings>").c_str());
        EXPECT_EQ(SpecialSettings::NumberOfCores(), cores) << text;
    }
}

TEST_F(SpecialSettingsTest, KeysIgnoreBlanksAndEmptyNames) {
    Use(nullptr, "<specialsettings><map max_linear_pixels='1234'/></specialsettings>");
    for (const char* key : {"map/max_linear_pixels", "map//max_linear_pixels", " map / max_linear_pixels ", "/map/max_linear_pixels/"})
        EXPECT_EQ(Setting(key), "1234") << key;
    // Names are case-sensitive, and a key must give the whole path from below the root, ending in
    // an attribute.
    for (const char* key : {"Map/max_linear_pixels", "max_linear_pixels", "map", "", "/", "map/max_linear_pixels/x"})
        EXPECT_EQ(Setting(key), "(absent)") << key;
}

TEST_F(SpecialSettingsTest, OnlyTheFirstElementOfAGroupCounts) {
    Use(nullptr,
        "<specialsettings>\n"
        "  <map max_linear_pixels='1'/>\n"
        "  <map max_linear_pixels='2' max_linear_points='3'/>\n"
        "  <a><b><c d='deep'/></b></a>\n"
        "</specialsettings>");
    EXPECT_EQ(Setting("map/max_linear_pixels"), "1");
    // The second map element is ignored entirely, even for an attribute that the first one lacks.
    EXPECT_EQ(Setting("map/max_linear_points"), "(absent)");
    EXPECT_EQ(Setting("a/b/c/d"), "deep");
    EXPECT_EQ(Setting("a/b/d"), "(absent)");
}

TEST_F(SpecialSettingsTest, FileInUtf16WithByteOrderMarkIsRead) {
    const std::string text = "<specialsettings><map max_linear_pixels='777'/></specialsettings>";
    std::string utf16 = "\xFF\xFE";
    // Braces make a string of two characters, the letter and a zero byte, which is little-endian
    // UTF-16 for ASCII. Parentheses would take the letter as a repeat count.
    for (char c : text) utf16 += std::string{c, '\0'};
    // Written directly because Use takes C strings, which would end at the first zero byte.
    File::WriteAll(Path("user"), utf16);
    SpecialSettings::ReloadForTesting(Path("common"), Path("user"));
    EXPECT_EQ(SpecialSettings::MaxLinearPixels(), 777u);
}

}  // namespace
