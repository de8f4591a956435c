/*
 * Pairs each preference type with its tag and a lambda that streams the bare value, leaving the
 * record handling to PreferenceStore.
 */
#include "views/base/ViewPreferences.h"

#include "numerics/geometry/PersistGeometry.h"
#include "runtime/persist/PreferenceStore.h"

namespace ViewPreferences {

void SetDouble(PreferenceStore& store, const UTF8String& key, double value) {
    PreferenceStore::SetRecord(store, key, PersistTag::kDouble, [&](PersistOStream& s) { s.WriteDouble(value); });
}

// The reader is empty because only the type check matters; the value stays unread.
bool IsBool(PreferenceStore& store, const UTF8String& key) {
    return PreferenceStore::GetRecord(store, key, PersistTag::kBool, [](PersistIStream&) {});
}

Rect2 GetRect(PreferenceStore& store, const UTF8String& key, const Rect2& defaultValue) {
    // Starts as the default, which survives when the reader is not run.
    Rect2 value = defaultValue;
    PreferenceStore::GetRecord(store, key, PersistTag::kRect2, [&](PersistIStream& s) { ReadRect2(s, value); });
    return value;
}

void SetRect(PreferenceStore& store, const UTF8String& key, const Rect2& value) {
    PreferenceStore::SetRecord(store, key, PersistTag::kRect2, [&](PersistOStream& s) { WriteRect2(s, value); });
}

}  // namespace ViewPreferences
