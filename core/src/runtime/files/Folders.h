#pragma once
// Paths, known folders and temporary files. Paths are UTF8String values with '/' as the only
// separator these operations know; nothing is normalised (case, repeated separators, "." and
// ".." stay), comparisons are byte-wise, and a path made from another keeps its header field.

#include "runtime/encoding/UTFString.h"
#include "runtime/files/FileAccess.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace File {

enum FolderKind : std::int32_t {
    kNoFolder = 0,
    kTempFolder = 1,
    kUserApplicationFolder = 2,   // per-user configuration: Quillfen/Lumora/Version 3
    kSystemDatabasesFolder = 3,   // common data: Quillfen/Databases
    kUserDatabasesFolder = 4,     // per-user data: Quillfen/Databases
    kUserProfileFolder = 5,       // the home folder
    kSystemScriptsFolder = 6,
    kUserScriptsFolder = 7,
    kProjectionInfoFolder = 8,
    kSystemApplicationFolder = 9,
    kSampleDocumentsFolder = 10,
    kDesktopFolder = 1000,
    kSystemMakerFolder = 1001,
    kTestfilesFolder = 1009,      // the project tree's "Testfiles" (see TestfilesFolderFor)
};

// The platform's path separator.
constexpr char kSeparator = '/';

// ---- path operations (no file-system access) ----

// Without its last character when that is a separator (only one is removed).
UTF8String StripTrailingBackslash(const UTF8String& path);
// folder + one separator (unless folder is empty or already ends with one) + name.
UTF8String Concat(const UTF8String& folder, const UTF8String& name);
// The text after the last separator; the whole path when it has none.
UTF8String NameWithoutPath(const UTF8String& path);
// The text before the last '.' anywhere; the whole text when it has none.
UTF8String RemoveExtension(const UTF8String& name);
// True for an empty extension; otherwise whether the name ends with the extension (a leading '.'
// added when missing), ASCII letters compared without case.
bool HasExtension(const UTF8String& name, const UTF8String& extension);
// Whether the path's first folder-length bytes equal the folder (a byte prefix: "a/bc" lies under
// "a/b"). When true and `rest` is given, it receives the remainder without leading separators.
bool IsRelativeTo(const UTF8String& path, const UTF8String& folder, UTF8String* rest = nullptr);
// The parent folder: the path up to its last separator, keeping that separator when it is the
// first one ("/a" gives "/", "a/b" gives "a/"). False for a path without separator and for the
// root "/"; `parent` then stays untouched.
bool GetParentOf(const UTF8String& path, UTF8String& parent);
// Where the self-tests keep their files for the program at `program`: the "Testfiles" folder of
// the source tree that the program's build folder was configured from (the nearest
// "CMakeCache.txt" above the program names it), wherever that build folder lies; else the
// "Testfiles" folder of the nearest folder above the program that holds one (the project tree the
// program was built in); else a "Testfiles" folder beside the program. Never a folder above
// both, so running the program from anywhere creates nothing outside its own tree and source.
UTF8String TestfilesFolderFor(const UTF8String& program);

// ---- file-system operations ----

// False for the empty path and for a bare name without separator. "/" is true. One trailing
// separator is ignored; a last component with * or ? is true when anything matches; a name the
// system cannot take (see SystemName) is false. Never throws.
bool Exist(const UTF8String& path);
void Delete(const UTF8String& path);                            // Exception on failure
void Rename(const UTF8String& oldPath, const UTF8String& newPath);  // fails when newPath exists
// Creates the folder and every missing ancestor; Exception when the folder already exists or
// cannot be made. An ancestor that another thread or program makes meanwhile is used as it is.
void CreateFolders(const UTF8String& folder);

enum ListKind : std::int32_t { kListFiles = 0, kListFolders = 1 };
// Appends Concat(folder, name) for each matching entry (shell pattern; "*.*" matches every
// name), skipping ".", ".." and hidden entries, in the system's order; nothing when folder and
// pattern do not make a name the system can take. Never throws.
void ListFolder(std::vector<UTF8String>& out, const UTF8String& folder, const UTF8String& pattern, std::int32_t kind);

// The folder of `kind`, created when missing (failure to create is silent); the empty path for
// kNoFolder and unknown kinds. The per-user bases come from the XDG variables, else from HOME,
// else from the home folder of the user's account. Formatting::Exception ("Cannot retrieve
// CSIDL_APPDATA" and the like) when no base folder can be named.
UTF8String GetFolderPath(std::int32_t kind);

// What the program ships into a folder of the common data (the databases, scripts, projection
// information, application, sample-documents and maker folders): GetFolderPath(kind) when that
// holds anything; else the first folder of that kind, in the order of XDG_DATA_DIRS (by default
// "/usr/local/share", then "/usr/share"), that holds anything; else GetFolderPath(kind). Other
// kinds are GetFolderPath(kind). Throws as GetFolderPath does.
UTF8String FindShippedFolder(std::int32_t kind);

// The temporary folder: the custom one from the preferences when it exists and is writable,
// otherwise (after one warning that turns the preference off) the system's.
UTF8String GetTempFolder();
// $TMPDIR or /tmp, with a trailing separator.
UTF8String GetSystemTempFolder();

// folder/prefix-P-T-N.tmp (process id, tick count, a process-wide counter); an empty folder
// means the temporary folder.
UTF8String MakeTempName(const UTF8String& folder, const UTF8String& prefix);
// A new file of that name (with `suffix` after it, for a file whose kind its name must tell),
// created exclusively (never an existing file or a symbolic link), open for reading and writing;
// another name is tried while the name is taken. With deleteOnClose the file disappears when the
// returned object closes it.
std::shared_ptr<IFileAccess> CreateTempFile(const UTF8String& folder, const UTF8String& prefix, bool deleteOnClose,
                                            const UTF8String& suffix = UTF8String());
// A file created as CreateTempFile does and unlinked at once: it has no name while it is open
// (GetName reports the one it was created under), so it disappears when the returned object
// closes it and whenever the process ends, even by a crash.
std::shared_ptr<Win32FileAccess> CreateAnonymousTempFile(const UTF8String& folder, const UTF8String& prefix);
std::shared_ptr<IFileAccess> CreateTemp(const UTF8String& folder, const UTF8String& prefix);
std::shared_ptr<IFileAccess> CreateTempDeleteOnClose(const UTF8String& folder, const UTF8String& prefix);

// The temporary-folder preferences "useCustomTempFolder" and "customTempFolderPath". The
// preference store keeps them and lends the files its accessors when the program starts: it saves
// itself through the files, so they cannot call up into it. Before that no custom folder is used.
struct TempFolderPreferences {
    bool (*useCustom)() = nullptr;
    void (*setUseCustom)(bool) = nullptr;
    UTF8String (*customPath)() = nullptr;
};
void SetTempFolderPreferences(const TempFolderPreferences& preferences) noexcept;
bool UseCustomTempFolder();
void SetUseCustomTempFolder(bool use);
UTF8String CustomTempFolderPath();

}  // namespace File
