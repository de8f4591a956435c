/*
 * Tests the texts and selections behind lists of databases, ellipsoids and datums. Row texts and
 * the recent list depend on whether a path exists, so those tests create real files under a
 * TestRoot, and the recent list passes through the installed preference store. The ellipsoid and
 * datum tests take names and codes from DatumTable, append a catch-all entry to the codes and
 * compare the returned indices, where an index equal to the size of the list means that no entry
 * is selected.
 */
#include "uimodel/databaselists/DatabaseListTexts.h"

#include "TestRoot.h"

#include "earth/Datum.h"
#include "earth/DatumError.h"
#include "earth/DatumTable.h"
#include "mapdata/record/DatabaseAttr.h"
#include "numerics/units/DistanceUnits.h"
#include "runtime/persist/NameList.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Writes one byte so that the path exists, and returns it for use in an initialiser. The folder
// has to be there already.
std::string Touch(const std::string& path) {
    std::ofstream(path) << "x";
    return path;
}

TEST(DatabaseRowText, ActiveKindFilteringDatumAndMissingFile) {
    TestRoot root;
    const std::string present = Touch(root.Path() + "/world coast.mcam");
    const std::string vanished = root.Path() + "/gone/relief.tif";
    struct Case {
        std::string path;
        bool active;
        std::int32_t kind;
        bool filtering;
        bool datum;
        const char* text;
    };
    // The notes come in a fixed order: missing, filtering, datum. Filtering is mentioned for
    // raster images alone: the vector and raster database rows have it set and say nothing about
    // it.
    const std::vector<Case> cases = {
        {vanished, true, DatabaseAttr::kRasterImage, false, true,
         "+ relief.tif (missing) (not filtered) (assigned datum)"},
        {present, false, DatabaseAttr::kVectorDatabase, true, false, "- world coast.mcam"},
        {present, true, DatabaseAttr::kRasterImage, true, false, "+ world coast.mcam (filtered)"},
        {present, true, DatabaseAttr::kRasterDatabase, true, true, "+ world coast.mcam (assigned datum)"},
        {vanished, false, DatabaseAttr::kTextDatabase, false, false, "- relief.tif (missing)"},
    };
    for (const Case& c : cases) {
        // A new record for each case, so that the datum of one row cannot carry over to a row
        // without one.
        DatabaseAttr::Class database;
        database.fLink.SetPath(UTF8String(c.path));
        database.fActive = c.active;
        database.fKind = c.kind;
        database.fFiltering = c.filtering;
        if (c.datum) database.fDatum = std::make_shared<Datum>(Datum::WGS84());
        EXPECT_EQ(CoreUI::DatabaseRowText(database).s, c.text);
    }
}

TEST(RecentDatabases, OnlyPathsThatStillExistAreLoadedAndTheStoredListKeepsTheRest) {
    TestRoot root;
    // A fresh store holds no list yet, which loads as an empty one and not as an error.
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
    EXPECT_TRUE(CoreUI::LoadRecentDatabases().empty());
    const std::string a = Touch(root.Path() + "/a.mcam");
    const std::string b = Touch(root.Path() + "/b b.shp");
    const std::string gone = root.Path() + "/gone.tif";
    // The vanished path sits between the two existing ones, which shows that loading drops it and
    // keeps the order of the others.
    CoreUI::SaveRecentDatabases({UTF8String(a), UTF8String(gone), UTF8String(b)});
    EXPECT_TRUE(PreferenceStore::Get()->IsModified());
    EXPECT_EQ(CoreUI::LoadRecentDatabases(), (std::vector<UTF8String>{UTF8String(a), UTF8String(b)}));
    // Reads the stored record directly, past the filter for existing files: all three names are
    // still in it, so the third can show up again once its file exists.
    NameList stored;
    ASSERT_TRUE(PreferenceStore::GetRecord(UTF8String("recentDatabases"), PersistTag::kNone,
                                           [&](PersistIStream& s) { ReadNameList(s, stored); }));
    EXPECT_EQ(stored.size(), 3u);

    // A value of another type is ignored; another version word is an error.
    PreferenceStore::SetRecord(UTF8String("recentDatabases"), PersistTag::kUInt32, [](PersistOStream& s) { s.WriteUInt32(1); });
    EXPECT_TRUE(CoreUI::LoadRecentDatabases().empty());
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream stream(buffer);
        stream.WriteVersion(0x3000002);
        stream.WriteTypeID(PersistTag::kNone);
    }
    PreferenceStore::Get()->SetValue(UTF8String("recentDatabases"), buffer);
    EXPECT_THROW(CoreUI::LoadRecentDatabases(), std::exception);
    // Takes the malformed record away, as later tests in this program use the same installed
    // store.
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
}

// Works on a copy of the list and puts the extra entry last, which is why the tests expect it at
// size() - 1.
std::vector<UTF8String> WithOther(std::vector<UTF8String> list, const char* other) {
    list.emplace_back(other);
    return list;
}

// Gives the position of the first equal text, or list.size() when there is none, the same
// convention the selections follow.
std::size_t IndexOf(const std::vector<UTF8String>& list, const std::string& text) {
    return static_cast<std::size_t>(std::find_if(list.begin(), list.end(), [&](const UTF8String& s) { return s.s == text; }) -
                                    list.begin());
}

TEST(EllipsoidEntries, BuiltInCustomAndSphericalEllipsoids) {
    const auto names = DatumTable::EllipsoidNames();
    const auto codes = WithOther(DatumTable::EllipsoidCodes(), "Other");
    const Datum wgs84 = Datum::WGS84();
    // EPSG 7030 is the ellipsoid of WGS 84, so the expected name and code can be taken from it
    // independently of the datum.
    const Ellipsoid builtIn = Ellipsoid::FromEPSG(7030);
    // For an ellipsoid of the table, choosing by name and by code have to lead to the same
    // entries.
    for (bool byCode : {false, true}) {
        const auto selection = CoreUI::SelectEllipsoidEntries(wgs84, byCode, names, codes);
        EXPECT_EQ(selection.nameIndex, IndexOf(names, builtIn.GetName().s));
        // IndexOf gives size() for a missing name, so without this line the comparison above could
        // hold with neither side finding anything.
        EXPECT_LT(selection.nameIndex, names.size());
        EXPECT_EQ(selection.codeIndex, IndexOf(codes, "7030"));
        EXPECT_FALSE(selection.sphere);
    }
    // An ellipsoid of no table entry: no name, the code text "Other".
    const Datum custom = Datum::FromEllipsoid(
        Ellipsoid::FromFlattening(UTF8String("mine"), DistanceUnits::Meters(6400000), 1 / 310.0, -1));
    const auto selection = CoreUI::SelectEllipsoidEntries(custom, false, names, codes);
    EXPECT_EQ(selection.nameIndex, names.size());
    EXPECT_EQ(selection.codeIndex, codes.size() - 1);
    // The plain table codes have no catch-all entry to fall back on, so the index is the size of
    // the list.
    EXPECT_EQ(CoreUI::SelectEllipsoidEntries(custom, false, names, DatumTable::EllipsoidCodes()).codeIndex,
              DatumTable::EllipsoidCodes().size());
    const Datum sphere = Datum::FromEllipsoid(
        Ellipsoid::FromAxes(UTF8String("ball"), DistanceUnits::Meters(6371000), DistanceUnits::Meters(6371000), -1));
    EXPECT_TRUE(CoreUI::SelectEllipsoidEntries(sphere, false, names, codes).sphere);
    // By code, a datum whose ellipsoid has no table code is refused.
    EXPECT_THROW(CoreUI::SelectEllipsoidEntries(custom, true, names, codes), DatumError);
    // A default-constructed datum is refused even when the selection is not by code.
    EXPECT_THROW(CoreUI::SelectEllipsoidEntries(Datum(), false, names, codes), DatumError);
}

TEST(DatumEntries, ABuiltInTransformIsSelectedAndACustomDatumSelectsOther) {
    const auto names = DatumTable::DatumNames();
    const auto codes = WithOther(DatumTable::DatumCodes(), "Unknown");
    // The first table datum with an EPSG code and two or more transformations, and its last one.
    UTF8String datumName, method;
    for (const auto& name : names) {
        const auto methods = DatumTable::ListNames(name);
        // With two or more transformations the last is not at position 0, so an index merely left
        // at 0 would be noticed. A code of -1 means none, and the code lookup below needs one.
        if (methods.size() >= 2 && GeodeticDatum::FromName(name).GetEPSGCode() != -1) {
            datumName = name;
            method = methods.back();
            break;
        }
    }
    // Stops the test when the table has no such datum, since everything below is built from the
    // two names.
    ASSERT_FALSE(datumName.empty());
    // The part after "::" picks one transformation of the datum named before it.
    const Datum datum = Datum::FromName(UTF8String(datumName.s + "::" + method.s));
    // The zeros are positions in the two lists; the expected entries follow from the datum and not
    // from them.
    const auto selection = CoreUI::SelectDatumEntries(datum, false, 0, 0, names, codes);
    EXPECT_EQ(selection.nameIndex, IndexOf(names, datumName.s));
    const std::int32_t code = GeodeticDatum::FromName(datumName).GetEPSGCode();
    EXPECT_EQ(selection.codeIndex, IndexOf(codes, std::to_string(code)));
    // Rules out the catch-all at the end as well as size(), which IndexOf would give for a missing
    // code.
    EXPECT_LT(selection.codeIndex, codes.size() - 1);
    EXPECT_EQ(selection.transformNames, DatumTable::ListNames(datumName));
    // Has to hold before the loop, which reads both lists with one index.
    ASSERT_EQ(selection.transformTexts.size(), selection.transformNames.size());
    EXPECT_EQ(selection.transformIndex, selection.transformNames.size() - 1);
    for (std::size_t i = 0; i < selection.transformNames.size(); ++i) {
        // A transformation with a code is shown as "code: name", one whose code is -1 by its name
        // alone.
        const std::int32_t transformCode =
            GeodeticTransform::FromName(datumName, selection.transformNames[i]).GetTransformEPSGCode();
        EXPECT_EQ(selection.transformTexts[i].s,
                  transformCode == -1 ? selection.transformNames[i].s
                                      : std::to_string(transformCode) + ": " + selection.transformNames[i].s);
    }

    // A datum of no table entry: code "Unknown", no datum name, the trailing "Other" transform.
    const Datum custom = Datum::FromEllipsoid(
        Ellipsoid::FromFlattening(UTF8String("mine"), DistanceUnits::Meters(6400000), 1 / 310.0, -1));
    // Both positions are past the end of their lists, which stands for nothing chosen.
    const auto none = CoreUI::SelectDatumEntries(custom, false, names.size(), codes.size(), names, codes);
    EXPECT_EQ(none.codeIndex, codes.size() - 1);
    EXPECT_EQ(none.nameIndex, names.size());
    EXPECT_EQ(none.transformIndex, none.transformNames.size());

    // A custom datum with a code chosen: the table datum of that code gives name and transforms.
    const std::size_t chosen = IndexOf(codes, std::to_string(code));
    const auto byCode = CoreUI::SelectDatumEntries(custom, true, 0, chosen, names, codes);
    // The datum itself is still custom: the chosen code supplies the name and the list of
    // transformations, but none of them is selected, so the transform index ends up one past the
    // list.
    EXPECT_EQ(byCode.codeIndex, chosen);
    EXPECT_EQ(byCode.nameIndex, IndexOf(names, datumName.s));
    EXPECT_EQ(byCode.transformNames, DatumTable::ListNames(datumName));
    EXPECT_EQ(byCode.transformIndex, byCode.transformNames.size());
}

}  // namespace
