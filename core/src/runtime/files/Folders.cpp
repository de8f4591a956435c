#include "runtime/files/Folders.h"

#include "runtime/errors/Assertion.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/formatting/Formatting.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <atomic>
#include <cerrno>
#include <string_view>

namespace File {
namespace {

UTF8String WithText(const UTF8String& from, std::string text) { return UTF8String(std::move(text), from.header); }

// A non-empty environment value, else nothing.
std::optional<std::string> FromEnvironment(const char* name) {
    auto value = platform::GetEnvironmentVariable(name);
    if (value && !value->empty()) return value;
    return std::nullopt;
}

[[noreturn]] void CannotRetrieve(const char* identifier) {
    throw Formatting::Exception(UTF8String("Cannot retrieve ^1"), UTF8String(identifier));
}

// HOME, else the home folder of the user's account (a program started with an emptied
// environment still finds the user's folders).
std::string Home(const char* identifier) {
    if (auto home = FromEnvironment("HOME")) return *home;
    if (auto home = platform::AccountHomeFolder()) return *home;
    CannotRetrieve(identifier);
}

// The per-user roaming, per-user local and common application-data bases.
std::string UserConfigBase() {
    if (auto v = FromEnvironment("XDG_CONFIG_HOME")) return *v;
    return Home("CSIDL_APPDATA") + "/.config";
}
std::string UserDataBase() {
    if (auto v = FromEnvironment("XDG_DATA_HOME")) return *v;
    return Home("CSIDL_LOCAL_APPDATA") + "/.local/share";
}
std::string CommonDataBase() {
    if (auto v = FromEnvironment("XDG_DATA_DIRS")) {
        const std::string first = v->substr(0, v->find(':'));
        if (!first.empty()) return first;
    }
    return "/usr/local/share";
}

// Every common data base in the order the desktop searches them: the entries of XDG_DATA_DIRS
// (empty ones skipped), else the desktop's default pair.
std::vector<std::string> CommonDataBases() {
    std::vector<std::string> bases;
    if (auto v = FromEnvironment("XDG_DATA_DIRS")) {
        std::string_view rest = *v;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view entry = rest.substr(0, colon);
            if (!entry.empty()) bases.emplace_back(entry);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    if (bases.empty()) bases = {"/usr/local/share", "/usr/share"};
    return bases;
}

// Where a folder of the common data lies under its base; null for the other kinds.
const char* CommonDataSubfolder(std::int32_t kind) {
    switch (kind) {
        case kSystemDatabasesFolder: return "Quillfen/Databases";
        case kSystemScriptsFolder: return "Quillfen/Lumora/Version 3/Scripts";
        case kProjectionInfoFolder: return "Quillfen/Lumora/Version 3/ProjectionInfo";
        case kSystemApplicationFolder: return "Quillfen/Lumora/Version 3";
        case kSampleDocumentsFolder: return "Quillfen/Lumora/Version 3/Sample Documents";
        case kSystemMakerFolder: return "Quillfen";
        default: return nullptr;
    }
}

UTF8String Joined(const std::string& base, const char* sub) {
    return sub && *sub ? Concat(UTF8String(base), UTF8String(sub)) : UTF8String(base);
}

// Whether the folder holds any file or folder that ListFolder shows.
bool HoldsAnything(const UTF8String& folder) {
    std::vector<UTF8String> entries;
    ListFolder(entries, folder, UTF8String("*"), kListFiles);
    if (entries.empty()) ListFolder(entries, folder, UTF8String("*"), kListFolders);
    return !entries.empty();
}

UTF8String TestfilesFolder() {
    const std::string program = platform::ExecutablePath();
    if (program.empty()) throw Formatting::Exception("Cannot retrieve Testfiles location");
    return TestfilesFolderFor(UTF8String(program));
}

std::atomic<std::int32_t> gTempCounter{0};

// Whether the system can take the text as a name at all; queries that never throw answer "not
// found" for one it cannot, as they would for any other name that is not there.
bool IsSystemName(const std::string& text) {
    try {
        SystemName(UTF8String(text));
        return true;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

// ---- path operations ----

UTF8String StripTrailingBackslash(const UTF8String& path) {
    UTF8String result = path;
    if (!result.s.empty() && result.s.back() == kSeparator) result.s.pop_back();
    return result;
}

UTF8String Concat(const UTF8String& folder, const UTF8String& name) {
    UTF8String result(folder.s, folder.header);
    if (!result.s.empty() && result.s.back() != kSeparator) result.s += kSeparator;
    result.s += name.s;
    return result;
}

UTF8String NameWithoutPath(const UTF8String& path) {
    const std::size_t cut = path.s.rfind(kSeparator);
    return cut == std::string::npos ? path : WithText(path, path.s.substr(cut + 1));
}

UTF8String RemoveExtension(const UTF8String& name) {
    const std::size_t dot = name.s.rfind('.');
    return dot == std::string::npos ? name : WithText(name, name.s.substr(0, dot));
}

bool HasExtension(const UTF8String& name, const UTF8String& extension) {
    if (extension.s.empty()) return true;
    const std::string dotted = extension.s.front() == '.' ? extension.s : "." + extension.s;
    if (name.s.size() < dotted.size()) return false;
    const char* tail = name.s.data() + (name.s.size() - dotted.size());
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < dotted.size(); ++i)
        if (lower(tail[i]) != lower(dotted[i])) return false;
    return true;
}

bool IsRelativeTo(const UTF8String& path, const UTF8String& folder, UTF8String* rest) {
    if (path.s.compare(0, folder.s.size(), folder.s) != 0 || path.s.size() < folder.s.size()) return false;
    if (rest) {
        std::size_t start = folder.s.size();
        while (start < path.s.size() && path.s[start] == kSeparator) ++start;
        rest->s = path.s.substr(start);
        rest->header = path.header;
    }
    return true;
}

bool GetParentOf(const UTF8String& path, UTF8String& parent) {
    const std::size_t first = path.s.find(kSeparator);
    if (first == std::string::npos) return false;
    const std::size_t last = path.s.rfind(kSeparator);
    // The first separator is the root's ("/" of an absolute path, or that of a relative one).
    if (last == first && last + 1 == path.s.size()) return false;
    parent.s = path.s.substr(0, last == first ? last + 1 : last);
    return true;
}

// ---- file-system operations ----

bool Exist(const UTF8String& path) {
    const std::size_t first = path.s.find(kSeparator);
    if (first == std::string::npos) return false;
    if (path.s.rfind(kSeparator) == first && first + 1 == path.s.size()) return true;  // a root
    std::string probe = path.s;
    if (probe.back() == kSeparator) probe.pop_back();
    if (!IsSystemName(probe)) return false;
    return platform::PathExists(probe);
}

namespace {

// The source tree that the build folder holding `programFolder` (the nearest folder above it with
// a "CMakeCache.txt") was configured from, as its cache names it; empty when there is none.
UTF8String ConfiguredSourceTree(const UTF8String& programFolder) {
    for (UTF8String folder = programFolder, parent;; folder = parent) {
        const UTF8String cache = Concat(folder, UTF8String("CMakeCache.txt"));
        if (Exist(cache)) {
            std::string text;
            try {
                ReadAll(cache, text);
            } catch (const Exception&) {
                return UTF8String();
            }
            static constexpr std::string_view kKey = "\nLumora_SOURCE_DIR:STATIC=";
            const std::size_t at = text.find(kKey);
            if (at == std::string::npos) return UTF8String();
            const std::size_t from = at + kKey.size();
            return UTF8String(text.substr(from, text.find('\n', from) - from));
        }
        if (!GetParentOf(folder, parent)) return UTF8String();
    }
}

}  // namespace

UTF8String TestfilesFolderFor(const UTF8String& program) {
    UTF8String programFolder;
    if (!GetParentOf(program, programFolder)) programFolder = UTF8String(".");
    const UTF8String name("Testfiles");
    const UTF8String source = ConfiguredSourceTree(programFolder);
    if (!source.empty() && Exist(Concat(source, name))) return Concat(source, name);
    for (UTF8String folder = programFolder, parent;; folder = parent) {
        const UTF8String candidate = Concat(folder, name);
        if (Exist(candidate)) return candidate;
        if (!GetParentOf(folder, parent)) break;
    }
    return Concat(programFolder, name);
}

void Delete(const UTF8String& path) {
    if (!platform::RemoveFile(SystemName(path))) ThrowLastError();
}

void Rename(const UTF8String& oldPath, const UTF8String& newPath) {
    if (!platform::RenamePath(SystemName(oldPath), SystemName(newPath), false)) ThrowLastError();
}

namespace {

// A missing ancestor that another process makes between our look and our own attempt serves as
// well as ours: two programs making sibling folders under one new parent race exactly there.
void CreateAncestor(const UTF8String& folder) {
    UTF8String parent;
    if (GetParentOf(folder, parent) && !Exist(parent)) CreateAncestor(parent);
    if (platform::MakeFolder(SystemName(folder))) return;
    const int error = platform::LastError();
    if (error == EEXIST && platform::IsFolder(SystemName(folder))) return;
    throw Exception(error);
}

}  // namespace

void CreateFolders(const UTF8String& folder) {
    UTF8String parent;
    if (GetParentOf(folder, parent) && !Exist(parent)) CreateAncestor(parent);
    if (!platform::MakeFolder(SystemName(folder))) ThrowLastError();
}

void ListFolder(std::vector<UTF8String>& out, const UTF8String& folder, const UTF8String& pattern, std::int32_t kind) {
    // "*.*" is how callers ask for everything; here a name need not contain a dot.
    const std::string match = pattern.s == "*.*" ? std::string("*") : pattern.s;
    if (!IsSystemName(Concat(folder, pattern).s)) return;  // nothing can be found under it
    for (const std::string& name : platform::ListFolder(folder.s, match, kind == kListFolders))
        out.push_back(Concat(folder, UTF8String(name)));
}

UTF8String GetFolderPath(std::int32_t kind) {
    UTF8String result;
    switch (kind) {
        case kTempFolder: result = GetTempFolder(); break;
        case kUserApplicationFolder: result = Joined(UserConfigBase(), "Quillfen/Lumora/Version 3"); break;
        case kUserDatabasesFolder: result = Joined(UserDataBase(), "Quillfen/Databases"); break;
        case kUserProfileFolder: result = UTF8String(Home("CSIDL_PROFILE")); break;
        case kUserScriptsFolder: result = Joined(UserConfigBase(), "Quillfen/Lumora/Version 3/Scripts"); break;
        case kDesktopFolder: {
            const auto desktop = FromEnvironment("XDG_DESKTOP_DIR");
            result = UTF8String(desktop ? *desktop : Home("CSIDL_DESKTOPDIRECTORY") + "/Desktop");
            break;
        }
        case kTestfilesFolder: result = TestfilesFolder(); break;
        default:
            if (const char* sub = CommonDataSubfolder(kind)) {
                result = Joined(CommonDataBase(), sub);
                break;
            }
            return UTF8String();
    }
    if (!Exist(result)) {
        try {
            CreateFolders(result);
        } catch (...) {
            // The caller finds out when it uses the path.
        }
    }
    return result;
}

UTF8String FindShippedFolder(std::int32_t kind) {
    const UTF8String resolved = GetFolderPath(kind);
    const char* sub = CommonDataSubfolder(kind);
    if (!sub || HoldsAnything(resolved)) return resolved;
    for (const std::string& base : CommonDataBases()) {
        const UTF8String candidate = Joined(base, sub);
        if (HoldsAnything(candidate)) return candidate;
    }
    return resolved;
}

UTF8String GetSystemTempFolder() {
    std::string folder = FromEnvironment("TMPDIR").value_or("/tmp");
    if (folder.back() != kSeparator) folder += kSeparator;
    return UTF8String(folder);
}

namespace {

// Whether a file can be created in `folder`: creates and removes a probe file of its own.
bool IsWritableFolder(const UTF8String& folder) {
    const std::string base = Concat(folder, UTF8String("temptry" + std::to_string(platform::ProcessId()))).s;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string probe = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        const int fd = platform::CreateNewFile(probe);
        if (fd >= 0) {
            platform::RemoveFile(probe);
            platform::CloseFile(fd);
            return true;
        }
        if (platform::LastError() != EEXIST) return false;
    }
    return false;
}

}  // namespace

UTF8String GetTempFolder() {
    if (!UseCustomTempFolder()) return GetSystemTempFolder();
    const UTF8String custom = StripTrailingBackslash(CustomTempFolderPath());
    if (!custom.s.empty() && Exist(custom) && IsWritableFolder(custom)) return custom;
    ErrorMessages::Post(UTF8String(
        "The custom temporary folder specified in the preferences does not exist or is not writable.  "
        "Lumora will resume using the system default temporary folder."));
    SetUseCustomTempFolder(false);
    return GetTempFolder();
}

UTF8String MakeTempName(const UTF8String& folder, const UTF8String& prefix) {
    const UTF8String base = Concat(folder.s.empty() ? GetFolderPath(kTempFolder) : folder, prefix);
    const std::int32_t n = ++gTempCounter;
    return base + Formatting::Printf("-%u-%u-%d.tmp", platform::ProcessId(), platform::TickCount(), n);
}

namespace {

// A new file of a fresh temporary name, created exclusively; its descriptor, and its name in `name`.
int CreateNewTempFile(const UTF8String& folder, const UTF8String& prefix, UTF8String& name,
                      const UTF8String& suffix = UTF8String()) {
    for (;;) {
        name = MakeTempName(folder, prefix) + suffix;
        const int fd = platform::CreateNewFile(SystemName(name));
        if (fd >= 0) return fd;
        if (platform::LastError() != EEXIST) ThrowLastError();
    }
}

}  // namespace

std::shared_ptr<IFileAccess> CreateTempFile(const UTF8String& folder, const UTF8String& prefix, bool deleteOnClose,
                                            const UTF8String& suffix) {
    UTF8String name;
    const int fd = CreateNewTempFile(folder, prefix, name, suffix);
    return std::make_shared<Win32FileAccess>(fd, name, deleteOnClose);
}

std::shared_ptr<Win32FileAccess> CreateAnonymousTempFile(const UTF8String& folder, const UTF8String& prefix) {
    UTF8String name;
    const int fd = CreateNewTempFile(folder, prefix, name);
    // The open descriptor keeps the data; without a name nothing is left behind, however the
    // process ends.
    if (!platform::RemoveFile(SystemName(name))) {
        const int error = platform::LastError();
        platform::CloseFile(fd);
        throw Exception(error);
    }
    return std::make_shared<Win32FileAccess>(fd, name, false);
}

std::shared_ptr<IFileAccess> CreateTemp(const UTF8String& folder, const UTF8String& prefix) {
    return CreateTempFile(folder, prefix, false);
}

std::shared_ptr<IFileAccess> CreateTempDeleteOnClose(const UTF8String& folder, const UTF8String& prefix) {
    return CreateTempFile(folder, prefix, true);
}

namespace {
TempFolderPreferences gTempFolderPreferences;  // constant-initialised: empty until lent
}  // namespace

void SetTempFolderPreferences(const TempFolderPreferences& preferences) noexcept { gTempFolderPreferences = preferences; }
bool UseCustomTempFolder() { return gTempFolderPreferences.useCustom && gTempFolderPreferences.useCustom(); }
void SetUseCustomTempFolder(bool use) {
    if (gTempFolderPreferences.setUseCustom) gTempFolderPreferences.setUseCustom(use);
}
UTF8String CustomTempFolderPath() {
    return gTempFolderPreferences.customPath ? gTempFolderPreferences.customPath() : UTF8String();
}

}  // namespace File
