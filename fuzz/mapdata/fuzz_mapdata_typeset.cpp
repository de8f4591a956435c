// libFuzzer target: the label typesetting database over arbitrary bytes, written to a file of
// its own as the database reads one: the header probe, the style lines and every toponym. Each
// toponym consumes at least one line, so more toponyms than bytes is a hang: trap.

#include "mapdata/typeset/TypesetDatabase.h"
#include "runtime/files/Folders.h"

#include <unistd.h>

#include <cstdint>
#include <exception>
#include <fstream>
#include <string>

namespace {

const std::string& InputFile() {
    static const std::string name =
        File::GetSystemTempFolder().s + "lum-fuzz-typeset-" + std::to_string(::getpid()) + ".txt";
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(InputFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        const Typeset::Database database{UTF8String(InputFile())};
        const auto toponyms = database.Toponyms();
        Typeset::Toponym t;
        for (std::size_t count = 0;; ++count) {
            if (count > size) __builtin_trap();
            try {
                if (!toponyms->Next(t)) break;
                if (t.placement < 0 || t.placement > 9) __builtin_trap();
                database.Stylesheet(t.nameStylesheetID);
            } catch (const Typeset::Error&) {
            }
        }
    } catch (const std::exception&) {
    }
    return 0;
}
