#pragma once
// Known folders and path joining.

#include "encoding/UTFString.h"

#include <cstdint>

namespace File {

enum FolderKind : std::int32_t {
    kNoFolder = 0,
    kTempFolder = 1,
    kUserApplicationFolder = 2,
    kSystemDatabasesFolder = 3,
    kUserDatabasesFolder = 4,
    kUserProfileFolder = 5,
    kSystemScriptsFolder = 6,
    kUserScriptsFolder = 7,
    kProjectionInfoFolder = 8,
    kSystemApplicationFolder = 9,
    kSampleDocumentsFolder = 10,
    kDesktopFolder = 1000,
    kSystemMakerFolder = 1001,
    kTestfilesFolder = 1009,
};

// The platform's path separator.
constexpr char kSeparator = '/';

// folder + one separator (unless folder is empty or already ends with one) + name.
UTF8String Concat(const UTF8String& folder, const UTF8String& name);

// The folder of `kind`, created when the kind asks for it; the empty path for kNoFolder and
// unknown kinds.
UTF8String GetFolderPath(std::int32_t kind);

}  // namespace File
