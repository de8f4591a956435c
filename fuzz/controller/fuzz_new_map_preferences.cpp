// libFuzzer target: the stored new-map choices ("newMapPreferences": databases, graticule, line
// styles) from arbitrary bytes, read as the first use of the choices reads them. A refusal is a
// std::exception; choices read must give usable copies, and store again as bytes that read back
// and store to the same bytes.

#include "controller/newmap/NewMapPreferences.h"

#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

namespace {

const UTF8String& NewMapKey() {
    static const UTF8String key(NewMapPreferences::kPreferenceKey);
    return key;
}

std::vector<std::uint8_t> StoredNewMapValue(const NewMapPreferences& preferences) {
    preferences.Save();
    PersistMemIOBuffer value;
    if (!PreferenceStore::Get()->GetValue(NewMapKey(), value)) std::abort();
    return std::vector<std::uint8_t>(value.fData, value.fData + value.fSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto store = std::make_shared<PreferenceStore>();
    store->SetValue(NewMapKey(), PersistMemIOBuffer(data, data + size));
    PreferenceStore::Install(store);
    NewMapPreferences read;
    try {
        read.Load();
    } catch (const std::exception&) {
        return 0;
    }
    // What new maps take from the choices (the database fallback would walk the default folder).
    if (read.HasDatabases()) read.GetDatabases();
    read.GetGraticule();
    const std::shared_ptr<LineStyles> styles = read.GetLineStyles();
    for (const auto& entry : styles->GetEntries()) styles->Resolve(entry.first);

    const std::vector<std::uint8_t> first = StoredNewMapValue(read);
    NewMapPreferences again;
    again.Load();
    if (again.HasDatabases() != read.HasDatabases() || again.HasGraticule() != read.HasGraticule() ||
        again.HasLineStyles() != read.HasLineStyles())
        std::abort();
    if (StoredNewMapValue(again) != first) std::abort();
    return 0;
}
