// libFuzzer target: the whole PDF image import over arbitrary bytes as a file (PoDoFo loads from a
// path, so each input is written to a file of this process first). Describing and loading must
// agree on the image, and a loaded image never holds more bytes than its claim allows. PoDoFo is
// the system's build, so only this program's own code is instrumented. PoDoFo leaks the filters of
// a stream whose decoding fails inside it; run with
// LSAN_OPTIONS=suppressions=fuzz/controller/podofo-leaks.supp to keep fuzzing past those.

#include "controller/pdfimport/PDFImport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/lum-fuzz-pdf-import-" + std::to_string(::getpid()) + ".pdf";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    try {
        const PDFParser::ImageInfo described = PDFParser::PDFImport::DescribeImage(UTF8String(path));
        const PDFParser::ImageInfo loaded = PDFParser::PDFImport::LoadImage(UTF8String(path));
        if (loaded.fName != described.fName || loaded.fWidth != described.fWidth) std::abort();
        if (loaded.fDataLength > PDFParser::kPDFImageByteLimit + 4096) std::abort();
    } catch (const std::exception&) {
    }
    std::remove(path.c_str());
    return 0;
}
