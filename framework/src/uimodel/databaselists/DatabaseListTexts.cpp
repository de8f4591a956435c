/*
 * Turns stored paths, database records and datums into the rows and selected positions that the
 * dialogs show. The recent-file functions read and write one preference record through the
 * name-list routines. The two Select functions first work out which ellipsoid or datum is meant,
 * then turn its name and code into text and search the caller's lists for that text. The functions
 * keep no state between calls, so the caller passes the current lists and selections each time.
 */
#include "uimodel/databaselists/DatabaseListTexts.h"

#include "earth/Datum.h"
#include "earth/DatumError.h"
#include "earth/DatumTable.h"
#include "mapdata/record/DatabaseAttr.h"
#include "runtime/files/Folders.h"
#include "runtime/parsing/Parsing.h"
#include "runtime/persist/NameList.h"
#include "runtime/persist/PreferenceStore.h"

#include <algorithm>

namespace {

const UTF8String kRecentDatabasesKey("recentDatabases");

// Compares the exact text and returns the first match. A miss gives the list's size, because
// find_if then returns end(): in {"7030", "Other"}, "Other" gives 1 and "7019" gives 2. Callers
// must check the result against the size before indexing.
std::size_t DatabaseListsIndexOf(const std::vector<UTF8String>& list, const UTF8String& text) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const UTF8String& entry) { return entry.s == text.s; });
    return static_cast<std::size_t>(found - list.begin());
}

}  // namespace

std::vector<UTF8String> CoreUI::LoadRecentDatabases() {
    NameList stored;
    PreferenceStore::GetRecord(kRecentDatabasesKey, PersistTag::kNone,
                               [&](PersistIStream& stream) { ReadNameList(stream, stored); });
    std::vector<UTF8String> existing;
    // Missing files are dropped from the returned list only. The stored record stays as it is, so
    // a file that reappears is listed again unless a shortened list has been saved meanwhile.
    for (UTF8String& path : stored)
        if (File::Exist(path)) existing.push_back(std::move(path));
    return existing;
}

void CoreUI::SaveRecentDatabases(const std::vector<UTF8String>& paths) {
    PreferenceStore::SetRecord(kRecentDatabasesKey, PersistTag::kNone,
                               [&](PersistOStream& stream) { WriteNameList(stream, paths); });
}

// The suffixes come in a fixed order and can add up, as in "- relief.tif (missing) (not filtered)
// (assigned datum)".
UTF8String CoreUI::DatabaseRowText(const DatabaseAttr::Class& database) {
    std::string text = database.fActive ? "+ " : "- ";
    text += database.fLink.NameWithoutPath().s;
    UTF8String resolved;
    // Only the success of Resolve matters here; the path it finds is not shown.
    if (!database.fLink.Resolve(&resolved, File::Exist)) text += " (missing)";
    if (database.fKind == DatabaseAttr::kRasterImage) text += database.fFiltering ? " (filtered)" : " (not filtered)";
    if (database.fDatum) text += " (assigned datum)";
    return UTF8String(text);
}

CoreUI::EllipsoidSelection CoreUI::SelectEllipsoidEntries(const Datum& datum, bool byEPSGCode,
                                                          const std::vector<UTF8String>& names,
                                                          const std::vector<UTF8String>& codes) {
    const GeodeticTransform& record = datum.GetTransformRecord();
    Ellipsoid ellipsoid;
    // The sources are tried in order: the EPSG code, a built-in match, then the record's own
    // figures. The last two branches pass -1 as the code, which means "no EPSG code" and is looked
    // up as "Other" below.
    if (byEPSGCode) {
        ellipsoid = DatumTable::FindEllipsoidByEPSG(record.GetEllipsoidEPSGCode());
    } else if (const UTF8String match = DatumTable::FindMatchingEllipsoid(record); !match.empty()) {
        ellipsoid = Ellipsoid::FromName(match);
    } else if (record.IsDefinedByFlattening()) {
        // Uses the parameter the record was defined by, so a flattening is passed on as it is and
        // not by way of the semi-minor axis.
        ellipsoid = Ellipsoid::FromFlattening(UTF8String(), record.GetSemiMajorAxis(), record.GetFlattening(), -1);
    } else {
        ellipsoid = Ellipsoid::FromAxes(UTF8String(), record.GetSemiMajorAxis(), record.GetSemiMinorAxis(), -1);
    }
    const std::int32_t code = ellipsoid.GetEllipsoidEPSGCode();
    const UTF8String codeText = code != -1 ? UTF8String(std::to_string(code)) : UTF8String("Other");
    EllipsoidSelection selection;
    selection.sphere = ellipsoid.IsSphere();
    selection.codeIndex = DatabaseListsIndexOf(codes, codeText);
    selection.nameIndex = DatabaseListsIndexOf(names, ellipsoid.GetName());
    return selection;
}

CoreUI::DatumSelection CoreUI::SelectDatumEntries(const Datum& datum, bool byEPSGCode, std::size_t selectedName,
                                                  std::size_t selectedCode, const std::vector<UTF8String>& names,
                                                  const std::vector<UTF8String>& codes) {
    std::int64_t code = -1;
    // A match with a built-in datum takes precedence over both list selections; `byEPSGCode` and
    // the selected positions count only when no datum is identified.
    const auto [identifiedDatum, identifiedTransform] = DatumTable::FindMatchingTransform(datum);
    UTF8String datumName = identifiedDatum;
    if (!identifiedDatum.empty()) {
        code = GeodeticDatum::FromName(identifiedDatum).GetEPSGCode();
    } else if (byEPSGCode) {
        unsigned chosen = 0;
        // A position past the end, such as the "not found" index, or an entry that does not parse
        // as a number leaves the code at -1 and the name empty.
        if (selectedCode < codes.size() && Parsing::Unsigned(codes[selectedCode], chosen)) {
            code = chosen;
            try {
                datumName = GeodeticDatum::FromEPSG(static_cast<std::int32_t>(chosen)).GetDatumName();
            } catch (const DatumError&) {
                // The code is kept although no datum could be made from it, so the code list can
                // still select the entry while the name stays empty.
                datumName = UTF8String();
            }
        }
    } else {
        const GeodeticTransform& record = datum.GetTransformRecord();
        const UTF8String chosenName = selectedName < names.size() ? names[selectedName] : UTF8String();
        // Joins the chosen name to the edited record's ellipsoid and prime meridian, so the name
        // alone does not decide the match: a built-in datum has to fit this combination.
        const GeodeticDatum named = GeodeticDatum::FromEllipsoid(chosenName, record, record.GetPrimeMeridian(), -1);
        datumName = DatumTable::FindMatchingDatum(named);
        if (!datumName.empty()) code = GeodeticDatum::FromName(datumName).GetEPSGCode();
    }
    const UTF8String codeText = code != -1 ? UTF8String(std::to_string(code)) : UTF8String("Unknown");

    DatumSelection selection;
    selection.nameIndex = DatabaseListsIndexOf(names, datumName);
    selection.codeIndex = DatabaseListsIndexOf(codes, codeText);
    selection.transformNames = DatumTable::ListNames(datumName);
    // Starts at the count, meaning "none identified", and is replaced below only when a method
    // name equals the identified transform's.
    selection.transformIndex = selection.transformNames.size();
    for (std::size_t i = 0; i < selection.transformNames.size(); ++i) {
        const UTF8String& method = selection.transformNames[i];
        const std::int32_t transformCode = GeodeticTransform::FromName(datumName, method).GetTransformEPSGCode();
        // One text is added per name, so a position means the same transform in both lists. Code
        // 1173 with method "A" gives "1173: A"; code -1 gives just "A".
        selection.transformTexts.push_back(transformCode == -1 ? method
                                                               : UTF8String(std::to_string(transformCode) + ": " + method.s));
        if (method.s == identifiedTransform.s) selection.transformIndex = i;
    }
    return selection;
}
