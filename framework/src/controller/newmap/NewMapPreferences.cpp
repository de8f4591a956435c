/*
 * Keeps the user's optional choices for new maps in one process-wide object and saves the record
 * on each change. A getter hands out a copy of the stored choice or builds the default; a setter
 * stores a copy and saves; a reset clears the pointer and saves, so a null pointer marks a choice
 * as absent. The Edit commands pass a getter's value to the installed dialog and call the setter
 * only on OK. The folder walk at the end supplies the default databases and decides whether the
 * warning appears.
 */
#include "controller/newmap/NewMapPreferences.h"

#include "controller/newmap/NewMapDialogs.h"
#include "map/settings/DatabaseList.h"
#include "uimodel/coreui/CoreUI.h"

#include "databases/Recognition.h"
#include "mapdata/reader/VectorDatabaseReader.h"
#include "mapdata/styles/CoverageMapper.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PersistStream.h"
#include "runtime/persist/PreferenceStore.h"

#include <algorithm>
#include <deque>
#include <set>

namespace {

// Held through a pointer so that a failed load can replace the object and ResetForTesting can drop
// it; null means not loaded yet.
std::unique_ptr<NewMapPreferences>& Instance() {
    static std::unique_ptr<NewMapPreferences> instance;
    return instance;
}

// Reads an object by its class identifier and keeps it only when it is a T.
template <class T>
std::shared_ptr<T> ReadObjectOf(PersistIStream& stream) {
    // The unique_ptr owns the object until its class is checked, so one of another class is
    // destroyed on return and the choice stays absent.
    std::unique_ptr<IPersistable> object(IPersistable::ConstructFromStream(stream));
    if (!dynamic_cast<T*>(object.get())) return nullptr;
    return std::shared_ptr<T>(static_cast<T*>(object.release()));
}

}  // namespace

NewMapPreferences& NewMapPreferences::Get() {
    auto& instance = Instance();
    if (!instance) {
        instance = std::make_unique<NewMapPreferences>();
        try {
            instance->Load();
        } catch (...) {
            // A damaged value is ignored: the choices start absent and the next change replaces it.
            instance = std::make_unique<NewMapPreferences>();
        }
    }
    return *instance;
}

void NewMapPreferences::ResetForTesting() { Instance().reset(); }

// Reads into a temporary and moves it over this object only when GetRecord returns true, so an
// error halfway through the record leaves the current choices as they were.
void NewMapPreferences::Load() {
    NewMapPreferences read;
    if (PreferenceStore::GetRecord(UTF8String(kPreferenceKey), PersistTag::kNewMapPreferences,
                                   [&](PersistIStream& stream) { read.Read(stream); }))
        *this = std::move(read);
}

void NewMapPreferences::Save() const {
    PreferenceStore::SetRecord(UTF8String(kPreferenceKey), PersistTag::kNewMapPreferences,
                               [&](PersistOStream& stream) { Write(stream); });
}

// Each choice is a flag, followed by its data only when the flag is true. Read has to take them in
// this same order, since nothing but the flags tells it what comes next.
void NewMapPreferences::Write(PersistOStream& stream) const {
    stream.WriteVersion(kPersistVersion);
    stream.WriteBool(fDatabases != nullptr);
    if (fDatabases) DatabaseList::Write(stream, *fDatabases);
    stream.WriteBool(fGraticule != nullptr);
    if (fGraticule) fGraticule->WriteWithClassID(stream);
    stream.WriteBool(fLineStyles != nullptr);
    if (fLineStyles) fLineStyles->WriteWithClassID(stream);
}

void NewMapPreferences::Read(PersistIStream& stream) {
    fDatabases.reset();
    fGraticule.reset();
    fLineStyles.reset();
    if (const auto version = stream.ReadVersion(); version != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(version);
    bool present = false;
    stream.ReadBool(present);
    if (present) {
        auto databases = std::make_shared<std::vector<DatabaseAttr::Class>>();
        DatabaseList::Read(stream, *databases);
        fDatabases = std::move(databases);
    }
    stream.ReadBool(present);
    if (present) fGraticule = ReadObjectOf<Graticule::Class>(stream);
    stream.ReadBool(present);
    if (present) fLineStyles = ReadObjectOf<LineStyles>(stream);
}

// Only a null pointer leads to the default: a list that was set empty comes back empty. The
// default is not kept, so each call without a stored list walks the folder again.
std::vector<DatabaseAttr::Class> NewMapPreferences::GetDatabases() const {
    return fDatabases ? *fDatabases : Databases::ListUsable();
}

// The member changes before Save runs, so if Save throws, the new list stays in use in memory
// while the error reaches the caller. The other setters and the resets work in the same order.
void NewMapPreferences::SetDatabases(const std::vector<DatabaseAttr::Class>& databases) {
    fDatabases = std::make_shared<std::vector<DatabaseAttr::Class>>(databases);
    Save();
}

void NewMapPreferences::ResetDatabases() {
    fDatabases.reset();
    Save();
}

// The clone keeps the stored object out of callers' hands. EditGraticule lets the dialog change
// this result in place, and without the copy a cancelled edit would still alter the choice.
std::shared_ptr<Graticule::Class> NewMapPreferences::GetGraticule() const {
    return fGraticule ? fGraticule->Clone() : DefaultGraticule();
}

void NewMapPreferences::SetGraticule(const Graticule::Class& graticule) {
    fGraticule = graticule.Clone();
    Save();
}

void NewMapPreferences::ResetGraticule() {
    fGraticule.reset();
    Save();
}

std::shared_ptr<LineStyles> NewMapPreferences::GetLineStyles() const {
    return fLineStyles ? std::make_shared<LineStyles>(*fLineStyles) : DefaultLineStyles();
}

void NewMapPreferences::SetLineStyles(const LineStyles& styles) {
    fLineStyles = std::make_shared<LineStyles>(styles);
    Save();
}

void NewMapPreferences::ResetLineStyles() {
    fLineStyles.reset();
    Save();
}

// Makes a new object on each call, so a caller that edits the result does not change the default
// for the next one.
std::shared_ptr<Graticule::Class> NewMapPreferences::DefaultGraticule() {
    auto graticule = Graticule::Create(15, 15);
    graticule->SetDrawTropics(true);
    graticule->SetDrawPolarCircles(true);
    return graticule;
}

std::shared_ptr<LineStyles> NewMapPreferences::DefaultLineStyles() { return std::make_shared<LineStyles>(); }

void NewMapPreferences::EditDatabases() {
    NewMapPreferences& preferences = Get();
    NewMapDialogs::DatabasesInput input{preferences.GetDatabases(), std::make_shared<const Datum>(Datum::DefaultSphere())};
    std::vector<DatabaseAttr::Class> output;
    // An empty list confirmed with OK is stored as a choice of no databases; it does not bring the
    // default back.
    if (NewMapDialogs::Dialogs().EditDatabases(input, output)) preferences.SetDatabases(output);
}

void NewMapPreferences::EditGraticule() {
    NewMapPreferences& preferences = Get();
    const std::shared_ptr<Graticule::Class> graticule = preferences.GetGraticule();
    if (NewMapDialogs::Dialogs().EditGraticule(*graticule)) preferences.SetGraticule(*graticule);
}

void NewMapPreferences::EditLineStyles() {
    NewMapPreferences& preferences = Get();
    NewMapDialogs::LineStylesInput input;
    const std::shared_ptr<LineStyles> styles = preferences.GetLineStyles();
    input.styles = styles;
    LineStyles::StyleNames(input.offeredNames);
    // The set merges the sources, so a path found in both coverage lists is offered once.
    for (const Path& path : GetSystemCoverageMapper().GetPaths()) input.offeredNames.insert(path);
    for (const Path& path : GetUserCoverageMapper().GetPaths()) input.offeredNames.insert(path);
    input.offeredNames.insert(Path::Intern(UTF8String("Coverage/Unspecified")));
    LineStyles::StyleNames(input.parentNames);
    input.parentNames.insert(Path::Intern(UTF8String("Coverage")));
    // A separate copy from the one in `input.styles`, so edits to the output do not show in the
    // styles the dialog started from.
    LineStyles output(*styles);
    if (NewMapDialogs::Dialogs().EditLineStyles(input, output)) preferences.SetLineStyles(output);
}

namespace Databases {

UTF8String DefaultFolder() { return File::Concat(File::GetFolderPath(File::kSystemDatabasesFolder), UTF8String("Default")); }

// The queue gives the breadth-first order: with sub-folders A and B and a folder C inside A, the
// visits are Default, A, B, A/C. The outer catch ends the walk but keeps the records found so far.
std::vector<DatabaseAttr::Class> ListUsable() {
    std::vector<DatabaseAttr::Class> usable;
    try {
        std::deque<UTF8String> folders{DefaultFolder()};
        // Main files already handled, across the whole walk and not just one folder.
        std::set<std::string> seen;
        const auto byBytes = [](const UTF8String& a, const UTF8String& b) { return a.s < b.s; };
        while (!folders.empty()) {
            const UTF8String folder = folders.front();
            folders.pop_front();
            std::vector<UTF8String> files;
            File::ListFolder(files, folder, UTF8String("*"), File::kListFiles);
            // Sorting makes the result independent of the order in which the folder is listed.
            // Byte order puts capitals first, so "Z" comes before "a".
            std::sort(files.begin(), files.end(), byBytes);
            for (const UTF8String& file : files) {
                try {
                    const UTF8String main = Shapefile::MainFileFor(file);
                    // Parts that share a main file reach recognition once. The path is entered
                    // before recognition, so a main file that fails is not tried again through its
                    // other parts.
                    if (!seen.insert(main.s).second) continue;
                    DatabaseAttr::Class record;
                    UTF8String message;
                    if (DatabaseAttr::Recognize(main, record, message)) usable.push_back(record);
                } catch (...) {
                    // A file that cannot be handled is skipped.
                }
            }
            std::vector<UTF8String> subfolders;
            File::ListFolder(subfolders, folder, UTF8String("*"), File::kListFolders);
            std::sort(subfolders.begin(), subfolders.end(), byBytes);
            folders.insert(folders.end(), subfolders.begin(), subfolders.end());
        }
    } catch (...) {
        // The list found so far.
    }
    return usable;
}

// An error while listing the first folder also leaves the list empty and so leads to the warning.
// The Get call loads the choices, but they play no part in the test.
void WarnIfMissing() {
    NewMapPreferences::Get();
    if (!ListUsable().empty()) return;
    CoreUI::ShowWarning(UTF8String("Missing Default Lumora Databases"),
                        Formatting::Substitute(UTF8String("Make sure you have run the Lumora Databases installer.  "
                                                          "There are no usable databases in:\n^1"),
                                               DefaultFolder()));
}

}  // namespace Databases
