// libFuzzer target: a stored list of unsigned values (the last pasted attribute groups, the colour
// chooser's custom colours) from arbitrary bytes, read as the dialogs read it. A refusal is a
// std::exception; a list read must write itself out again and read back the same.

#include "runtime/persist/PreferenceStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PreferenceStore store;
    const UTF8String key("lastPasteAttributesKeys");
    store.SetValue(key, PersistMemIOBuffer(data, data + size));
    std::vector<std::uint32_t> list;
    try {
        list = PreferenceStore::GetUInt32List(store, key, {});
    } catch (const std::exception&) {
        return 0;
    }
    PreferenceStore::SetUInt32List(store, key, list);
    if (PreferenceStore::GetUInt32List(store, key, {}) != list) std::abort();
    return 0;
}
