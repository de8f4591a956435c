#pragma once
// Database files for the computed layer's tests: a fresh temporary folder, removed with the
// object, and attached-database records of files written into it.

#include "mapdata/record/DatabaseAttr.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class ScratchDatabases {
public:
    ScratchDatabases() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lum-computed-XXXXXX").string();
        fFolder = ::mkdtemp(pattern.data());
    }
    ~ScratchDatabases() {
        std::error_code ignored;
        std::filesystem::remove_all(fFolder, ignored);
    }
    ScratchDatabases(const ScratchDatabases&) = delete;
    ScratchDatabases& operator=(const ScratchDatabases&) = delete;

    std::filesystem::path PathOf(const std::string& name) const { return fFolder / name; }

    // Writes the file and returns an active record of the kind pointing at it.
    DatabaseAttr::Class Write(const std::string& name, const std::string& text, std::int32_t kind) const {
        std::ofstream(PathOf(name), std::ios::binary) << text;
        DatabaseAttr::Class database;
        database.fLink = Link(UTF8String(PathOf(name).string()));
        database.fActive = true;
        database.fKind = kind;
        return database;
    }

private:
    std::filesystem::path fFolder;
};
