#pragma once
// Typed preference values on any preference store (the process's or a document's own), for what
// views and windows keep: each value is a record of the version 0x3000000, the value's type tag
// (14 double, 15 boolean, 20 rectangle) and the value. A key holding another type reads as absent;
// a record of another version raises the persist streams' unexpected-version error.

#include "numerics/geometry/Rect2.h"
#include "runtime/encoding/UTFString.h"

class PreferenceStore;

namespace ViewPreferences {

void SetDouble(PreferenceStore& store, const UTF8String& key, double value);
// Whether the key holds a boolean; false for an absent key.
bool IsBool(PreferenceStore& store, const UTF8String& key);
// The stored rectangle (corners as stored, NaN included), or `defaultValue`.
Rect2 GetRect(PreferenceStore& store, const UTF8String& key, const Rect2& defaultValue);
void SetRect(PreferenceStore& store, const UTF8String& key, const Rect2& value);

}  // namespace ViewPreferences
