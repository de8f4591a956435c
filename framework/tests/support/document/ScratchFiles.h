#pragma once
// What the tests of document files and of the controller's documents share around the files they
// write: a folder of one's own, whole files read and written as bytes, and the texts the error
// queue holds.

#include "runtime/errors/ErrorMessages.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

namespace ScratchFiles {

// A fresh, empty folder below the temporary folder (the test root's, where one is installed),
// named for this process and a counter, removed with everything in it when the object goes.
class Folder {
public:
    Folder() {
        static std::atomic<int> counter{0};
        fPath = std::filesystem::temp_directory_path() /
                ("scratch-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(fPath);
        std::filesystem::create_directories(fPath);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string Path(const std::string& name) const { return (fPath / name).string(); }
    // The names of the entries in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(fPath)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path fPath;
};

// The bytes of the file at `path`; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
    // At once, not character by character (the thread checker weighs every step of a stream
    // iterator: seconds for a file of some megabytes).
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Replaces the file at `path` by `bytes`.
inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Takes every text out of the error queue, oldest first.
inline std::vector<std::string> TakeErrors() {
    std::vector<std::string> texts;
    UTF8String text;
    while (ErrorMessages::Pop(text)) texts.push_back(text.s);
    return texts;
}

}  // namespace ScratchFiles
