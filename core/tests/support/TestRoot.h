#pragma once
// A private root for tests that touch folders: HOME, the XDG folders and TMPDIR all point below
// a fresh temporary folder, so nothing reaches the real home.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class TestRoot {
public:
    TestRoot() {
        // The base is taken once: later roots must not nest inside an earlier (removed) one.
        static const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "lumtest-XXXXXX").string();
        fRoot = ::mkdtemp(pattern.data());
        for (const char* sub : {"home", "config", "data", "common", "tmp"})
            std::filesystem::create_directories(fRoot + "/" + sub);
        ::setenv("HOME", (fRoot + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (fRoot + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (fRoot + "/data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (fRoot + "/common:/usr/share").c_str(), 1);
        ::setenv("TMPDIR", (fRoot + "/tmp").c_str(), 1);
        ::unsetenv("XDG_DESKTOP_DIR");
    }
    ~TestRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(fRoot, ignored);
    }
    const std::string& Path() const { return fRoot; }
    std::string Temp() const { return fRoot + "/tmp"; }

private:
    std::string fRoot;
};
