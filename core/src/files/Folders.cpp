/*
 * Joins paths and finds the user's application folder from the environment, creating it on
 * request.
 */
#include "files/Folders.h"

#include "platform/Process.h"

#include <filesystem>
#include <system_error>

namespace File {
namespace {

std::string Home() { return platform::GetEnvironmentVariable("HOME").value_or("/tmp"); }

// A variable that is set but empty counts as unset and gives the fallback.
std::string FromEnvironment(const char* name, const std::string& fallback) {
    auto value = platform::GetEnvironmentVariable(name);
    return value && !value->empty() ? *value : fallback;
}

std::string UserConfig() { return FromEnvironment("XDG_CONFIG_HOME", Home() + "/.config"); }

}  // namespace

UTF8String Concat(const UTF8String& folder, const UTF8String& name) {
    UTF8String result(folder.s, folder.header);
    // Both "/a" and "/a/" joined with "b" give "/a/b"; an empty folder gives "b", not "/b".
    if (!result.s.empty() && result.s.back() != kSeparator) result.s += kSeparator;
    result.s += name.s;
    return result;
}

UTF8String GetFolderPath(std::int32_t kind) {
    std::string path;
    switch (kind) {
        case kUserApplicationFolder: path = UserConfig() + "/Quillfen/Lumora/Version 3"; break;
        default: return UTF8String();
    }
    std::error_code ignored;
    // This overload reports a failure through the error code, which is dropped: the path is
    // returned whether or not the folder could be made.
    std::filesystem::create_directories(path, ignored);
    return UTF8String(path);
}

}  // namespace File
