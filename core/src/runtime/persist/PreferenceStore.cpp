/*
 * Keeps preferences as a map from a text key to a small serialized record, with one current store
 * that is loaded from a file on first use. The typed getters and setters go through GetRecord and
 * SetRecord, which parse or build a record and reach the map through GetValue and SetValue under
 * the store's recursive lock. A missing key or a record of another type leaves the caller's
 * default standing, while an unexpected version throws. Changes stay in memory until SaveIfChanged
 * or WriteFile runs.
 */
#include "runtime/persist/PreferenceStore.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/Folders.h"
#include "runtime/files/SafeReplace.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PersistFileStream.h"
#include "runtime/persist/PersistMemStream.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "runtime/threads/Cancellation.h"

#include <cerrno>
#include <charconv>
#include <optional>
#include <set>
#include <string_view>

namespace {

// Version of the map's layout, one above the kPersistVersion that heads the file and each record.
// A stored 0x3000002 would be reported as 3.0.0.2.
constexpr PersistObjectVersion kStoreVersion = 0x3000001;

std::mutex gCurrentLock;
std::shared_ptr<PreferenceStore> gCurrent;

// Returns its own shared_ptr, so the caller's store stays alive even if Install swaps in another
// meanwhile. Null until a store has been installed.
std::shared_ptr<PreferenceStore> Current() {
    std::lock_guard<std::mutex> hold(gCurrentLock);
    return gCurrent;
}

}  // namespace

PreferenceStore::~PreferenceStore() = default;

// The lock is recursive: other threads wait here, but the owning thread can enter again. The count
// is what lets ModifyGuard notice that second case.
PreferenceStore::UseGuard::UseGuard(PreferenceStore& store) : fStore(store) {
    fStore.fLock.lock();
    ++fStore.fUseCount;
}

PreferenceStore::UseGuard::~UseGuard() {
    --fStore.fUseCount;
    fStore.fLock.unlock();
}

PreferenceStore::ModifyGuard::ModifyGuard(PreferenceStore& store) : fStore(store) {
    fStore.fLock.lock();
    // With the lock held, a count above zero can only come from a UseGuard this same thread still
    // holds. Waiting would never end, so the change is refused.
    if (fStore.fUseCount != 0) {
        // No destructor runs for an object whose constructor throws, so the lock is released by
        // hand.
        fStore.fLock.unlock();
        throw Formatting::Exception("Can't modify PreferenceStore while in use.");
    }
}

void PreferenceStore::Write(PersistOStream& stream) {
    std::lock_guard<std::recursive_mutex> hold(fLock);
    fModified = false;
    stream.WriteVersion(kStoreVersion);
    stream.WriteMap(fValues);
}

// Replaces the whole map and leaves fModified as it was. If ReadMap fails midway, the entries read
// so far remain; ReadFile keeps the current store out of this by reading into a new one.
void PreferenceStore::Read(PersistIStream& stream) {
    ModifyGuard modify(*this);
    if (const PersistObjectVersion v = stream.ReadVersion(); v != kStoreVersion) PersistIStream::RaiseUnexpectedVersion(v);
    stream.ReadMap(fValues);
}

// Marks the store modified even when the new value equals the old one.
void PreferenceStore::SetValue(const UTF8String& key, const PersistMemIOBuffer& value) {
    ModifyGuard modify(*this);
    fValues[key] = value;
    fModified = true;
}

// Takes the plain lock, so it also works while this thread holds a UseGuard. When the key is
// absent, value is left untouched.
bool PreferenceStore::GetValue(const UTF8String& key, PersistMemIOBuffer& value) {
    std::lock_guard<std::recursive_mutex> hold(fLock);
    const auto it = fValues.find(key);
    if (it == fValues.end()) return false;
    value = it->second;
    return true;
}

bool PreferenceStore::IsModified() {
    std::lock_guard<std::recursive_mutex> hold(fLock);
    return fModified;
}

std::shared_ptr<PreferenceStore> PreferenceStore::Get() {
    static std::once_flag once;
    // An exception leaving call_once would make the next Get run this block again, hence the
    // handlers inside. Code called from here must use Install or Current, because a nested Get
    // would deadlock on the same flag.
    std::call_once(once, [] {
        // An empty store goes in first, so callers still get their defaults when the file is
        // absent or Load fails.
        Install(std::make_shared<PreferenceStore>());
        try {
            Load();
        } catch (const cancel_exception&) {
        } catch (const std::exception& e) {
            ErrorMessages::ReportException(e);
        } catch (...) {
            ErrorMessages::ReportUnknownException();
        }
    });
    return Current();
}

void PreferenceStore::Install(std::shared_ptr<PreferenceStore> store) {
    std::lock_guard<std::mutex> hold(gCurrentLock);
    gCurrent = std::move(store);
}

UTF8String PreferenceStore::FilePath() {
    return File::Concat(File::GetFolderPath(File::kUserApplicationFolder), "Lumora Preferences");
}

void PreferenceStore::Load() {
    const UTF8String path = FilePath();
    File::RemoveLeftoverTemporaries(path);
    if (!File::Exist(path)) return;
    try {
        Install(ReadFile(path));
    } catch (const std::exception& e) {
        // Kept for the user (or support) to look at; defaults take over.
        platform::RenamePath(path.s, path.s + ".unreadable", true);
        throw Formatting::Exception(UTF8String("Error reading default preferences file:  ^1"), UTF8String(e.what()));
    }
}

std::shared_ptr<PreferenceStore> PreferenceStore::ReadFile(const UTF8String& path) {
    PersistFileIStream stream(File::Open(path, File::kRead), false);
    if (const PersistObjectVersion v = stream.ReadVersion(); v != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(v);
    auto store = std::make_shared<PreferenceStore>();
    store->Read(stream);
    return store;
}

void PreferenceStore::WriteFile(PreferenceStore& store, const UTF8String& path) {
    File::SafeReplacement replacement(path);
    {
        // The block ends the stream's life before Commit, and any error skips Commit.
        PersistFileOStream stream(replacement.Access(), true);
        try {
            // Two version words open the file: 0x3000000 here, then 0x3000001 from Write. ReadFile
            // and Read check them in that order.
            stream.WriteVersion(kPersistVersion);
            store.Write(stream);
            stream.Flush();
        } catch (...) {
            stream.Discard();  // the error goes to the caller, not also to the error queue
            throw;
        }
    }
    replacement.Commit();
}

void PreferenceStore::SaveIfChanged() {
    // Current, not Get: if no preference was ever used, there is nothing to save and the file need
    // not be loaded.
    const auto store = Current();
    if (!store || !store->IsModified()) return;
    try {
        WriteFile(*store, FilePath());
    } catch (const std::exception& e) {
        throw Formatting::Exception(UTF8String("Error writing default preferences file:  ^1"), UTF8String(e.what()));
    }
}

void PreferenceStore::SetRecord(const UTF8String& key, PersistTypeID type, const std::function<void(PersistOStream&)>& write) {
    // The temporary shared_ptr from Get lives until the call returns, which keeps the store alive
    // throughout.
    SetRecord(*Get(), key, type, write);
}

bool PreferenceStore::GetRecord(const UTF8String& key, PersistTypeID type, const std::function<void(PersistIStream&)>& read) {
    return GetRecord(*Get(), key, type, read);
}

// A record is a version word, a type word and whatever write adds. With type tags on, a bool takes
// 15 bytes: 2+4, 2+4 and 2+1.
void PreferenceStore::SetRecord(PreferenceStore& store, const UTF8String& key, PersistTypeID type,
                                const std::function<void(PersistOStream&)>& write) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream stream(buffer);
        stream.WriteVersion(kPersistVersion);
        stream.WriteTypeID(type);
        write(stream);
    }
    store.SetValue(key, buffer);
}

bool PreferenceStore::GetRecord(PreferenceStore& store, const UTF8String& key, PersistTypeID type,
                                const std::function<void(PersistIStream&)>& read) {
    PersistMemIOBuffer buffer;
    if (!store.GetValue(key, buffer)) return false;
    PersistMemIStream stream(buffer);
    if (const PersistObjectVersion v = stream.ReadVersion(); v != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(v);
    PersistTypeID stored = 0;
    stream.ReadTypeID(stored);
    // Another type counts as absent, so read is not called. By now GetValue has released the
    // store's lock, and read runs without it.
    if (stored != type) return false;
    read(stream);
    return true;
}

bool PreferenceStore::GetBool(const UTF8String& key, bool defaultValue) {
    bool value = defaultValue;
    // The result can be ignored: value already holds the default and changes only if the record is
    // read.
    GetRecord(key, PersistTag::kBool, [&](PersistIStream& s) { s.ReadBool(value); });
    return value;
}

void PreferenceStore::SetBool(const UTF8String& key, bool value) {
    SetRecord(key, PersistTag::kBool, [&](PersistOStream& s) { s.WriteBool(value); });
}

void PreferenceStore::SetInt32(const UTF8String& key, std::int32_t value) {
    // Stored unsigned under the kUInt32 tag, so -1 travels as 4294967295 and GetInt32 casts it
    // back. Both sides must name the same tag, or the default is returned.
    SetRecord(key, PersistTag::kUInt32, [&](PersistOStream& s) { s.WriteUInt32(static_cast<std::uint32_t>(value)); });
}

std::int32_t PreferenceStore::GetInt32(const UTF8String& key, std::int32_t defaultValue) {
    std::int32_t value = defaultValue;
    GetRecord(key, PersistTag::kUInt32, [&](PersistIStream& s) {
        std::uint32_t stored = 0;
        s.ReadUInt32(stored);
        value = static_cast<std::int32_t>(stored);
    });
    return value;
}

double PreferenceStore::GetDouble(const UTF8String& key, double defaultValue) {
    double value = defaultValue;
    GetRecord(key, PersistTag::kDouble, [&](PersistIStream& s) { s.ReadDouble(value); });
    return value;
}

double PreferenceStore::GetDouble(PreferenceStore& store, const UTF8String& key, double defaultValue) {
    double value = defaultValue;
    GetRecord(store, key, PersistTag::kDouble, [&](PersistIStream& s) { s.ReadDouble(value); });
    return value;
}

void PreferenceStore::SetDouble(const UTF8String& key, double value) {
    SetRecord(key, PersistTag::kDouble, [&](PersistOStream& s) { s.WriteDouble(value); });
}

std::vector<std::uint32_t> PreferenceStore::GetUInt32List(const UTF8String& key,
                                                          const std::vector<std::uint32_t>& defaultValue) {
    return GetUInt32List(*Get(), key, defaultValue);
}

void PreferenceStore::SetUInt32List(const UTF8String& key, const std::vector<std::uint32_t>& values) {
    SetUInt32List(*Get(), key, values);
}

std::vector<std::uint32_t> PreferenceStore::GetUInt32List(PreferenceStore& store, const UTF8String& key,
                                                          const std::vector<std::uint32_t>& defaultValue) {
    std::vector<std::uint32_t> values = defaultValue;
    // ReadVector replaces the contents, so defaults never mix with stored values: default {1, 2}
    // and stored {7} give {7}. A stored empty list gives an empty list, not the default.
    GetRecord(store, key, PersistTag::kNone, [&](PersistIStream& s) { s.ReadVector(values); });
    return values;
}

void PreferenceStore::SetUInt32List(PreferenceStore& store, const UTF8String& key, const std::vector<std::uint32_t>& values) {
    // The record's type word is kNone; the element type stands in the vector's own header instead.
    SetRecord(store, key, PersistTag::kNone, [&](PersistOStream& s) { s.WriteVector(values); });
}

UTF8String PreferenceStore::GetString(const UTF8String& key, const UTF8String& defaultValue) {
    UTF8String value = defaultValue;
    GetRecord(key, PersistTag::kUTF8String, [&](PersistIStream& s) { s.ReadUTF8String(value); });
    return value;
}


namespace {

// The files' temporary folder follows two preferences of this store; the files stand below it, so
// it lends them its accessors as the program starts.
[[maybe_unused]] const bool gTempFolderPreferencesLent = [] {
    // Only functions are handed over here. Each looks up the store when called, so the first call
    // may load the preferences file.
    File::SetTempFolderPreferences({
        [] { return PreferenceStore::GetBool("useCustomTempFolder", false); },
        [](bool use) { PreferenceStore::SetBool("useCustomTempFolder", use); },
        [] { return PreferenceStore::GetString("customTempFolderPath", UTF8String()); },
    });
    return true;
}();

}  // namespace
