#pragma once
// The user's choices for new maps, each optional: the map databases, the graticule and the line
// styles. An absent choice falls back to its default: the usable databases of the default folder,
// a 15-degree graticule with tropics and polar circles, the built-in line styles. Kept in the
// preference "newMapPreferences" (type 35), read on first use and written on every change:
//   version 0x3000000, type 35; version 0x3000000; bool databases present [database list as the
//   map settings store it]; bool graticule present [class identifier and data]; bool line styles
//   present [class identifier "LineStyles" and data].
// A value that cannot be read is ignored quietly: all three start absent. The Edit commands show
// each choice in its dialog (NewMapDialogs.h) and store the result only when the user confirms.
// UI thread only.

#include "graphics/linestyles/LineStyles.h"
#include "mapdata/record/DatabaseAttr.h"
#include "numerics/graticule/Graticule.h"

#include "runtime/encoding/UTFString.h"

#include <memory>
#include <vector>

class PersistIStream;
class PersistOStream;

class NewMapPreferences {
public:
    static constexpr const char* kPreferenceKey = "newMapPreferences";

    // The process-wide instance, loaded on first use.
    static NewMapPreferences& Get();
    // Forgets the instance, so that the next Get loads again (tests).
    static void ResetForTesting();

    // From the preference store; a version other than 0x3000000 raises the version error.
    void Load();
    void Save() const;
    void Write(PersistOStream& stream) const;
    // Empties all three first; objects of another class than expected are dropped.
    void Read(PersistIStream& stream);

    std::vector<DatabaseAttr::Class> GetDatabases() const;
    void SetDatabases(const std::vector<DatabaseAttr::Class>& databases);
    void ResetDatabases();
    bool HasDatabases() const { return fDatabases != nullptr; }

    std::shared_ptr<Graticule::Class> GetGraticule() const;
    void SetGraticule(const Graticule::Class& graticule);
    void ResetGraticule();
    bool HasGraticule() const { return fGraticule != nullptr; }

    std::shared_ptr<LineStyles> GetLineStyles() const;
    void SetLineStyles(const LineStyles& styles);
    void ResetLineStyles();
    bool HasLineStyles() const { return fLineStyles != nullptr; }

    static std::shared_ptr<Graticule::Class> DefaultGraticule();
    static std::shared_ptr<LineStyles> DefaultLineStyles();

    // The application menu's commands, on the process-wide instance. Each starts its dialog from
    // the Get value and, on OK, stores the dialog's result with the matching Set (which saves);
    // Cancel changes and writes nothing. Errors of the dialog or the save propagate.
    // The Databases dialog gets the default sphere as its datum and an empty output list.
    static void EditDatabases();
    static void EditGraticule();
    // The Line Styles dialog offers the built-in style names, every coverage path of the system
    // and the user coverage lists and "Coverage/Unspecified"; as places for new styles, the
    // built-in names and "Coverage".
    static void EditLineStyles();

private:
    std::shared_ptr<std::vector<DatabaseAttr::Class>> fDatabases;
    std::shared_ptr<Graticule::Class> fGraticule;
    std::shared_ptr<LineStyles> fLineStyles;
};

namespace Databases {

// The common map-database folder's "Default".
UTF8String DefaultFolder();
// Every map database recognised under the default folder, breadth first: the files of a folder
// in byte order of their paths (a shapefile's parts once, as its main file) before those of its
// sub-folders. Unreadable files are skipped; an error elsewhere ends the walk with what was found.
std::vector<DatabaseAttr::Class> ListUsable();
// Warns once ("Missing Default Lumora Databases") when the default folder holds no usable
// database, whatever list the user chose for new maps.
void WarnIfMissing();

}  // namespace Databases
