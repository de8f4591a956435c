// What the Help-command tests under Wine need of the core's side, built by g++ into the tests'
// copy of the core (lum_shell_core_testing).

#include "HelpCommandsTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace HelpCommandsTestSupport {

std::string SetCommonDataFolders(const std::string& value) noexcept {
    const char* was = std::getenv("XDG_DATA_DIRS");
    std::string previous = was ? was : "";
    if (value.empty()) ::unsetenv("XDG_DATA_DIRS");
    else ::setenv("XDG_DATA_DIRS", value.c_str(), 1);
    return previous;
}

std::string ScratchFolder(const std::string& name) noexcept {
    const char* home = std::getenv("HOME");
    const std::string folder = std::string(home ? home : "/tmp") + "/" + name;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

bool WriteFile(const std::string& path) noexcept {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary);
    out << "%PDF-1.4\n";
    return bool(out.flush());
}

}  // namespace HelpCommandsTestSupport
