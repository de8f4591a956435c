#include "runtime/persist/PreferenceStore.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/Folders.h"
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

constexpr PersistObjectVersion kStoreVersion = 0x3000001;

std::mutex gCurrentLock;
std::shared_ptr<PreferenceStore> gCurrent;

std::shared_ptr<PreferenceStore> Current() {
    std::lock_guard<std::mutex> hold(gCurrentLock);
    return gCurrent;
}

// The temporary files of the saves running in this process: of the files that carry this
// process's identifier, the only ones a clean-up must leave alone.
std::mutex gSavingLock;
std::set<std::string> gSaving;

// The number at the start of `text`, which then begins after it; nothing unless digits are there.
std::optional<std::uint64_t> TakeNumber(std::string_view& text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

bool TakeText(std::string_view& text, std::string_view expected) {
    if (text.substr(0, expected.size()) != expected) return false;
    text.remove_prefix(expected.size());
    return true;
}

// The identifier of the process that made the temporary file `name` for a save of `prefix`
// ("<prefix>-<process>-<tick>-<counter>.tmp", the counter possibly negative, as
// File::MakeTempName makes them); nothing for a name of any other form.
std::optional<std::uint32_t> SaverOf(std::string_view name, std::string_view prefix) {
    if (!TakeText(name, prefix) || !TakeText(name, "-")) return std::nullopt;
    const auto process = TakeNumber(name);
    if (!process || *process > 0xffffffffu || !TakeText(name, "-") || !TakeNumber(name) || !TakeText(name, "-"))
        return std::nullopt;
    TakeText(name, "-");
    if (!TakeNumber(name) || name != ".tmp") return std::nullopt;
    return static_cast<std::uint32_t>(*process);
}

// Removes the temporary files that earlier saves to `folder`/`prefix` left behind when they were
// killed or crashed: those of processes that have ended, and this process's own that no running
// save owns. A file someone holds open for writing stays, whoever it is. Failures only leave
// clutter, so they are ignored.
void RemoveLeftoverTemporaries(const UTF8String& folder, const UTF8String& prefix) noexcept {
    try {
        const std::uint32_t self = platform::ProcessId();
        for (const std::string& name : platform::ListFolder(folder.s, "*.tmp", false)) {
            const auto saver = SaverOf(name, prefix.s);
            if (!saver) continue;
            const UTF8String path = File::Concat(folder, UTF8String(name));
            if (*saver == self) {
                std::lock_guard hold(gSavingLock);
                if (gSaving.count(path.s)) continue;
            } else if (platform::ProcessExists(*saver)) {
                continue;
            }
            platform::RemoveFileNobodyHolds(path.s);
        }
    } catch (const std::exception&) {
    }
}

// The temporary file of one save, created exclusively beside the file it will replace and known
// to the clean-up as this process's own while it exists. Unless Renamed, it is removed at the end.
class SaveTemporary {
public:
    SaveTemporary(const UTF8String& folder, const UTF8String& prefix) {
        for (;;) {
            fName = File::MakeTempName(folder, prefix);
            {
                std::lock_guard hold(gSavingLock);
                gSaving.insert(fName.s);
            }
            const int fd = platform::CreateNewFile(File::SystemName(fName));
            if (fd >= 0) {
                fFile = std::make_shared<File::Win32FileAccess>(fd, fName);
                return;
            }
            const File::Exception error(platform::LastError());
            Forget();
            if (error.GetErrorCode() != EEXIST) throw error;
        }
    }
    ~SaveTemporary() {
        fFile.reset();
        if (!fRenamed) platform::RemoveFile(fName.s);
        Forget();
    }
    SaveTemporary(const SaveTemporary&) = delete;
    SaveTemporary& operator=(const SaveTemporary&) = delete;

    const UTF8String& Name() const { return fName; }
    const std::shared_ptr<File::Win32FileAccess>& Access() const { return fFile; }
    void Close() { fFile.reset(); }
    void Renamed() { fRenamed = true; }

private:
    void Forget() noexcept {
        std::lock_guard hold(gSavingLock);
        gSaving.erase(fName.s);
    }

    UTF8String fName;
    std::shared_ptr<File::Win32FileAccess> fFile;
    bool fRenamed = false;
};

UTF8String FolderOf(const UTF8String& path) {
    UTF8String folder = path;
    if (!File::GetParentOf(path, folder)) folder = UTF8String(".");
    return folder;
}

}  // namespace

PreferenceStore::~PreferenceStore() = default;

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
    if (fStore.fUseCount != 0) {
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

void PreferenceStore::Read(PersistIStream& stream) {
    ModifyGuard modify(*this);
    if (const PersistObjectVersion v = stream.ReadVersion(); v != kStoreVersion) PersistIStream::RaiseUnexpectedVersion(v);
    stream.ReadMap(fValues);
}

void PreferenceStore::SetValue(const UTF8String& key, const PersistMemIOBuffer& value) {
    ModifyGuard modify(*this);
    fValues[key] = value;
    fModified = true;
}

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
    std::call_once(once, [] {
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
    RemoveLeftoverTemporaries(FolderOf(path), File::NameWithoutPath(path));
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
    const UTF8String folder = FolderOf(path);
    const UTF8String prefix = File::NameWithoutPath(path);
    // First, so that the space of earlier leftovers is free for this save.
    RemoveLeftoverTemporaries(folder, prefix);
    SaveTemporary temporary(folder, prefix);
    {
        PersistFileOStream stream(temporary.Access(), true);
        try {
            stream.WriteVersion(kPersistVersion);
            store.Write(stream);
            stream.Flush();
        } catch (...) {
            stream.Discard();  // the error goes to the caller, not also to the error queue
            throw;
        }
    }
    // On the device before it replaces the old file, and the replacement itself after it: a
    // crash at any point leaves the old file or the new one, whole.
    temporary.Access()->FlushToDisk();
    temporary.Close();
    if (!platform::RenamePath(temporary.Name().s, path.s, true)) File::ThrowLastError();
    temporary.Renamed();
    if (!platform::SyncFolder(folder.s)) File::ThrowLastError();
}

void PreferenceStore::SaveIfChanged() {
    const auto store = Current();
    if (!store || !store->IsModified()) return;
    try {
        WriteFile(*store, FilePath());
    } catch (const std::exception& e) {
        throw Formatting::Exception(UTF8String("Error writing default preferences file:  ^1"), UTF8String(e.what()));
    }
}

void PreferenceStore::SetRecord(const UTF8String& key, PersistTypeID type, const std::function<void(PersistOStream&)>& write) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream stream(buffer);
        stream.WriteVersion(kPersistVersion);
        stream.WriteTypeID(type);
        write(stream);
    }
    Get()->SetValue(key, buffer);
}

bool PreferenceStore::GetRecord(const UTF8String& key, PersistTypeID type, const std::function<void(PersistIStream&)>& read) {
    PersistMemIOBuffer buffer;
    if (!Get()->GetValue(key, buffer)) return false;
    PersistMemIStream stream(buffer);
    if (const PersistObjectVersion v = stream.ReadVersion(); v != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(v);
    PersistTypeID stored = 0;
    stream.ReadTypeID(stored);
    if (stored != type) return false;
    read(stream);
    return true;
}

bool PreferenceStore::GetBool(const UTF8String& key, bool defaultValue) {
    bool value = defaultValue;
    GetRecord(key, PersistTag::kBool, [&](PersistIStream& s) { s.ReadBool(value); });
    return value;
}

void PreferenceStore::SetBool(const UTF8String& key, bool value) {
    SetRecord(key, PersistTag::kBool, [&](PersistOStream& s) { s.WriteBool(value); });
}

void PreferenceStore::SetInt32(const UTF8String& key, std::int32_t value) {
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

void PreferenceStore::SetDouble(const UTF8String& key, double value) {
    SetRecord(key, PersistTag::kDouble, [&](PersistOStream& s) { s.WriteDouble(value); });
}

UTF8String PreferenceStore::GetString(const UTF8String& key, const UTF8String& defaultValue) {
    UTF8String value = defaultValue;
    GetRecord(key, PersistTag::kUTF8String, [&](PersistIStream& s) { s.ReadUTF8String(value); });
    return value;
}

