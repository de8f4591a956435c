// libFuzzer target: the stored recent-files list ("application.recentFiles") from arbitrary
// bytes, read as the first use of the list reads it. A refusal is a std::exception; a list read
// must write itself out again and read back the same.

#include "controller/documents/RecentFiles.h"

#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PreferenceStore store;
    const UTF8String key(RecentFiles::kPreferenceKey);
    store.SetValue(key, PersistMemIOBuffer(data, data + size));
    RecentFiles::List list;
    try {
        list = RecentFiles::ReadPreference(store, key, RecentFiles::List());
    } catch (const std::exception&) {
        return 0;
    }
    RecentFiles::WritePreference(store, key, list);
    if (RecentFiles::ReadPreference(store, key, RecentFiles::List()) != list) std::abort();
    return 0;
}
