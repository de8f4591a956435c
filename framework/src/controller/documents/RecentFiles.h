#pragma once
// The recent-files list: at most nine paths, most recent first, no two with the same bytes (no
// case folding, no separator normalising), kept across runs in the preference store under
// "application.recentFiles". Used on the UI thread only; the list has no lock.
//
// Stored value (little-endian, a tag is the 16-bit type tag of the typed streams):
//   tag 17, version 0x3000000; tag 18, type identifier 0; then the list record:
//   tag 2 ("std::deque"), tag 17, version 0x3000000, tag 21 (element type "UTF8String"), uint64
//   count, uint8 1 (elements tagged), then per path a UTF8String (tag 21, tag 17, version
//   0x3000000, tag 10, header 0, uint64 byte length, the bytes).

#include "runtime/encoding/UTFString.h"

#include <cstddef>
#include <deque>
#include <vector>

class PersistIStream;
class PersistOStream;
class PreferenceStore;

namespace RecentFiles {

constexpr std::size_t kMaxEntries = 9;
constexpr const char* kPreferenceKey = "application.recentFiles";

using List = std::deque<UTF8String>;

struct Entry {
    UTF8String displayName;
    UTF8String path;
};

// The process-wide list, filled from the preference on first use. A value that cannot be read is
// reported once through the error queue (a cancellation silently) and leaves the list empty.
List& GetList();
// Moves the path to the front (inserting it when new), keeps the nine most recent, then Save.
void Add(const UTF8String& path);
// Removes the first equal path, if any, then Save (also when nothing was removed).
void Remove(const UTF8String& path);
// Empties the list, then Save.
void Clear();
// Writes the list into the process-wide store; failures go to the error queue, never thrown.
void Save();
// One entry per path in list order; a display name shared by two paths shows the full path.
void GetEntries(std::vector<Entry>& entries);
// The file name without folder and extension.
UTF8String DisplayName(const UTF8String& path);

// The list record alone.
void Write(PersistOStream& stream, const List& list);
// Reads the list record into `list` (replacing it). Wrong tags raise the stream's type-mismatch
// error, a version other than 0x3000000 the unexpected-version error.
void Read(PersistIStream& stream, List& list);
// The whole preference value. Reading gives `defaultList` when the key is absent or holds another
// type identifier; the entries are taken as stored (neither count nor order is checked).
void WritePreference(PreferenceStore& store, const UTF8String& key, const List& list);
List ReadPreference(PreferenceStore& store, const UTF8String& key, const List& defaultList);

// Forgets the process-wide list, so that the next GetList reads the preference again (tests).
void ResetForTesting();

}  // namespace RecentFiles
