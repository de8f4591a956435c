#pragma once
// The window-independent half of the Databases and Datum dialogs: the text of each row of a
// map's database list, the remembered list of recently used database files, and which entries
// the Datum dialog's ellipsoid, datum and transform lists select for the datum being edited.
// An index that is not found is the size of the list searched.

#include "runtime/encoding/UTFString.h"

#include <cstddef>
#include <vector>

class Datum;
namespace DatabaseAttr {
class Class;
}

namespace CoreUI {

// The paths stored under the preference "recentDatabases" that still exist, in order; empty when
// the key is absent or holds another type. Another version word throws the version error.
std::vector<UTF8String> LoadRecentDatabases();
// Stores the list (version 0x3000000, type 0, the name list), marking the store modified.
void SaveRecentDatabases(const std::vector<UTF8String>& paths);

// "+ " or "- " (active or not), the file name, " (missing)" when the file cannot be found,
// " (filtered)" or " (not filtered)" for a raster image (kind 3), " (assigned datum)" when the
// record has one.
UTF8String DatabaseRowText(const DatabaseAttr::Class& database);

struct EllipsoidSelection {
    std::size_t nameIndex = 0;
    std::size_t codeIndex = 0;
    bool sphere = false;
};
// The datum's ellipsoid: by its EPSG code when `byEPSGCode` (DatumError 4 for an unknown code),
// else the built-in ellipsoid it matches, else an unnamed one of its axes (DatumError 0 when the
// datum is not set). Its name is looked up in `names`, its code (or "Other") in `codes`.
EllipsoidSelection SelectEllipsoidEntries(const Datum& datum, bool byEPSGCode, const std::vector<UTF8String>& names,
                                          const std::vector<UTF8String>& codes);

struct DatumSelection {
    std::size_t nameIndex = 0;
    std::size_t codeIndex = 0;
    std::vector<UTF8String> transformNames;
    // "code: name", or the bare name for a transform without an EPSG code.
    std::vector<UTF8String> transformTexts;
    // The identified transform's position; the count of transforms ("Other") when none.
    std::size_t transformIndex = 0;
};
// The built-in datum the edited datum equals; for a custom one, the datum chosen in the code
// list (`byEPSGCode`) or the built-in datum matching its record under the name chosen in the
// name list. Its name and code ("Unknown" when none) are looked up in the lists, and its
// transforms listed.
DatumSelection SelectDatumEntries(const Datum& datum, bool byEPSGCode, std::size_t selectedName,
                                  std::size_t selectedCode, const std::vector<UTF8String>& names,
                                  const std::vector<UTF8String>& codes);

}  // namespace CoreUI
