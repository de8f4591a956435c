#pragma once
// The user's preferences for the whole process: keys mapped to the persisted bytes of their
// values, read from "Lumora Preferences" in the per-user application folder on first use and
// written back when modified. Each value is a small record (version 0x3000000, the value's
// PersistTypeID, the typed value); getters return their default when the key is absent or the
// stored type differs.

#include "runtime/encoding/UTFString.h"
#include "runtime/persist/PersistMemIOBuffer.h"
#include "runtime/persist/PersistStream.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class PreferenceStore {
public:
    PreferenceStore() = default;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    virtual ~PreferenceStore();

    // Persists the store version 0x3000001 and the map; clears the modified flag first.
    virtual void Write(PersistOStream& stream);
    // Replaces the map by the one read (a key stored twice keeps its first value); the modified
    // flag is left as it was.
    virtual void Read(PersistIStream& stream);
    // Stores a copy of the bytes under the key and marks the store modified.
    virtual void SetValue(const UTF8String& key, const PersistMemIOBuffer& value);
    // Copies the key's bytes into `value`; false (and `value` untouched) when the key is absent.
    virtual bool GetValue(const UTF8String& key, PersistMemIOBuffer& value);

    bool IsModified();

    // The process-wide store, created (and filled from the file) by the first call.
    static std::shared_ptr<PreferenceStore> Get();
    static UTF8String FilePath();
    // Installs the store read from the file, when there is one. An unreadable file is moved
    // aside to FilePath() + ".unreadable" and "Error reading default preferences file:  ^1" is
    // thrown. Temporary files left by saves that were killed are removed first (as by WriteFile).
    static void Load();
    static std::shared_ptr<PreferenceStore> ReadFile(const UTF8String& path);
    // Writes through a temporary file beside `path` (File::SafeReplacement), flushed to the
    // device, that then replaces it (the folder flushed too): a failed or killed save never
    // damages the previous file. A failure throws once and posts nothing. Temporary files of
    // earlier replacements in that folder whose process has ended, or which are this process's and
    // belong to no running one, are removed first; no file that someone holds open is.
    static void WriteFile(PreferenceStore& store, const UTF8String& path);
    // Writes the current store when it was modified; a failure is thrown as
    // "Error writing default preferences file:  ^1".
    static void SaveIfChanged();

    // Typed accessors on the current store.
    static bool GetBool(const UTF8String& key, bool defaultValue);
    static void SetBool(const UTF8String& key, bool value);
    static void SetInt32(const UTF8String& key, std::int32_t value);
    // The integer SetInt32 stored (a 32-bit value of type uint32, as the preference panes store
    // integers), reinterpreted as signed; the default for an absent key or a value of another type.
    static std::int32_t GetInt32(const UTF8String& key, std::int32_t defaultValue);
    static double GetDouble(const UTF8String& key, double defaultValue);
    // The same on a store of its own.
    static double GetDouble(PreferenceStore& store, const UTF8String& key, double defaultValue);
    static void SetDouble(const UTF8String& key, double value);
    static UTF8String GetString(const UTF8String& key, const UTF8String& defaultValue);
    // A list of unsigned 32-bit values ("lastPasteAttributesKeys", "winCustomColors"): the record
    // of type 0 holding the list as a vector of untagged elements. The default for an absent key
    // or a record of another type; another version word, or a vector of other elements, throws.
    static std::vector<std::uint32_t> GetUInt32List(const UTF8String& key, const std::vector<std::uint32_t>& defaultValue);
    static void SetUInt32List(const UTF8String& key, const std::vector<std::uint32_t>& values);
    // The same on a store of its own.
    static std::vector<std::uint32_t> GetUInt32List(PreferenceStore& store, const UTF8String& key,
                                                    const std::vector<std::uint32_t>& defaultValue);
    static void SetUInt32List(PreferenceStore& store, const UTF8String& key, const std::vector<std::uint32_t>& values);
    // Rectangles are kept through the record form by the numerics' GetRectPreference and
    // SetRectPreference (numerics/geometry/PersistGeometry.h).

    // The record form behind the accessors, for values of other types: SetRecord stores version,
    // `type` and what `write` writes; GetRecord calls `read` and returns true only when the key
    // exists and holds `type` (another version word throws the version error).
    static void SetRecord(const UTF8String& key, PersistTypeID type, const std::function<void(PersistOStream&)>& write);
    static bool GetRecord(const UTF8String& key, PersistTypeID type, const std::function<void(PersistIStream&)>& read);
    // The same on a store of its own (a document's preferences).
    static void SetRecord(PreferenceStore& store, const UTF8String& key, PersistTypeID type,
                          const std::function<void(PersistOStream&)>& write);
    static bool GetRecord(PreferenceStore& store, const UTF8String& key, PersistTypeID type,
                          const std::function<void(PersistIStream&)>& read);

    // Holds the store's lock and forbids modification from this thread while alive.
    class UseGuard {
    public:
        explicit UseGuard(PreferenceStore& store);
        ~UseGuard();
        UseGuard(const UseGuard&) = delete;
        UseGuard& operator=(const UseGuard&) = delete;
    private:
        PreferenceStore& fStore;
    };

    // Makes the process-wide store `store` (tests start from a clean store with it).
    static void Install(std::shared_ptr<PreferenceStore> store);

private:
    // Enters the lock for a modification; "Can't modify PreferenceStore while in use." while a
    // use guard is alive.
    class ModifyGuard {
    public:
        explicit ModifyGuard(PreferenceStore& store);
        ~ModifyGuard() { fStore.fLock.unlock(); }
        ModifyGuard(const ModifyGuard&) = delete;
        ModifyGuard& operator=(const ModifyGuard&) = delete;
    private:
        PreferenceStore& fStore;
    };

    std::recursive_mutex fLock;
    std::int32_t fUseCount = 0;
    // Keys compare by their bytes only (shorter first on a common prefix); the header word of a
    // key is not part of its identity.
    struct KeyLess {
        bool operator()(const UTF8String& a, const UTF8String& b) const { return a.s < b.s; }
    };
    std::map<UTF8String, PersistMemIOBuffer, KeyLess> fValues;
    bool fModified = false;
};
