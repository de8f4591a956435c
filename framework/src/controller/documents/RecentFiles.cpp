/*
 * Keeps the recent-files list in one process-wide object that is loaded from the preference store
 * on first use. Changes go through GetList and are written back at once by Save, so memory and
 * store are meant to stay in step. Errors in loading or saving that list end in the error queue,
 * while the stream and preference functions let theirs pass to the caller.
 */
#include "controller/documents/RecentFiles.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/Folders.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PersistStream.h"
#include "runtime/persist/PreferenceStore.h"
#include "runtime/threads/Cancellation.h"

#include <algorithm>
#include <map>
#include <memory>

namespace RecentFiles {
namespace {

// The list's own type identifier inside the preference record.
constexpr PersistTypeID kRecentFilesTypeId = 0;

// A null pointer means not loaded yet, which differs from a loaded list that is empty.
std::unique_ptr<List>& Holder() {
    static std::unique_ptr<List> list;
    return list;
}

UTF8String Key() { return UTF8String(kPreferenceKey); }

}  // namespace

void Write(PersistOStream& stream, const List& list) { stream.WriteDeque(list); }

void Read(PersistIStream& stream, List& list) {
    // Read into a local first, so that an error partway leaves the caller's list as it was.
    List read;
    stream.ReadDeque(read);
    list = std::move(read);
}

void WritePreference(PreferenceStore& store, const UTF8String& key, const List& list) {
    PreferenceStore::SetRecord(store, key, kRecentFilesTypeId, [&](PersistOStream& stream) { Write(stream, list); });
}

List ReadPreference(PreferenceStore& store, const UTF8String& key, const List& defaultList) {
    List list;
    if (!PreferenceStore::GetRecord(store, key, kRecentFilesTypeId, [&](PersistIStream& stream) { Read(stream, list); }))
        return defaultList;
    return list;
}

List& GetList() {
    auto& holder = Holder();
    if (!holder) {
        // The empty list is in place before the read is tried. If the read throws, later calls
        // find a holder and neither try nor report again.
        holder = std::make_unique<List>();
        try {
            *holder = ReadPreference(*PreferenceStore::Get(), Key(), List());
        } catch (const cancel_exception&) {
        } catch (const std::exception& e) {
            ErrorMessages::ReportException(e);
        } catch (...) {
            ErrorMessages::ReportUnknownException();
        }
    }
    return *holder;
}

void Save() {
    try {
        WritePreference(*PreferenceStore::Get(), Key(), GetList());
    } catch (const cancel_exception&) {
    } catch (const std::exception& e) {
        ErrorMessages::ReportException(e);
    } catch (...) {
        ErrorMessages::ReportUnknownException();
    }
}

// Erasing before inserting turns a repeated path into a move: with a, b, c in the list, adding c
// gives c, a, b. A new path on a full list of nine pushes out the last one.
void Add(const UTF8String& path) {
    List& list = GetList();
    const auto found = std::find(list.begin(), list.end(), path);
    if (found != list.end()) list.erase(found);
    list.push_front(path);
    while (list.size() > kMaxEntries) list.pop_back();
    Save();
}

void Remove(const UTF8String& path) {
    List& list = GetList();
    const auto found = std::find(list.begin(), list.end(), path);
    if (found != list.end()) list.erase(found);
    Save();
}

void Clear() {
    GetList().clear();
    Save();
}

// The folder goes first, so a dot in a folder's name cannot be taken for the start of an
// extension.
UTF8String DisplayName(const UTF8String& path) { return File::RemoveExtension(File::NameWithoutPath(path)); }

// Needs two passes, because a name can only be shown alone once all names are counted. The paths
// a/Map.x and b/Map.y both give "Map", count 2, so both entries show their full path; a name
// counted once is shown as it is.
void GetEntries(std::vector<Entry>& entries) {
    const List& list = GetList();
    std::map<std::string, int> counts;
    for (const UTF8String& path : list) ++counts[DisplayName(path).s];
    entries.clear();
    for (const UTF8String& path : list) {
        const UTF8String name = DisplayName(path);
        entries.push_back(Entry{counts[name.s] > 1 ? path : name, path});
    }
}

void ResetForTesting() { Holder().reset(); }

}  // namespace RecentFiles
