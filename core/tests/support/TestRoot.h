#pragma once
// A private root for tests that touch folders: HOME, the XDG folders and TMPDIR all point below
// a fresh temporary folder while it lives, so nothing reaches the real home.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

class TestRoot {
public:
    TestRoot() {
        // The base is taken once: later roots must not nest inside an earlier (removed) one.
        static const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "lumtest-XXXXXX").string();
        fRoot = ::mkdtemp(pattern.data());
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            fSaved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        for (const char* sub : {"home", "config", "data", "common", "tmp"})
            std::filesystem::create_directories(fRoot + "/" + sub);
        ::setenv("HOME", (fRoot + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (fRoot + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (fRoot + "/data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (fRoot + "/common:/usr/share").c_str(), 1);
        ::setenv("TMPDIR", (fRoot + "/tmp").c_str(), 1);
        ::unsetenv("XDG_DESKTOP_DIR");
    }
    // The variables go back to what they were: a later test of the same program must not find
    // TMPDIR or HOME pointing into this removed folder.
    ~TestRoot() {
        for (const auto& [name, value] : fSaved) {
            if (value) ::setenv(name, value->c_str(), 1);
            else ::unsetenv(name);
        }
        std::error_code ignored;
        std::filesystem::remove_all(fRoot, ignored);
    }
    TestRoot(const TestRoot&) = delete;
    TestRoot& operator=(const TestRoot&) = delete;
    const std::string& Path() const { return fRoot; }
    std::string Temp() const { return fRoot + "/tmp"; }

private:
    static constexpr const char* kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "TMPDIR",
                                                 "XDG_DESKTOP_DIR"};
    std::string fRoot;
    std::vector<std::pair<const char*, std::optional<std::string>>> fSaved;
};
