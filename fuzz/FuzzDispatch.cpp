// The one libFuzzer program of a fuzzing build. Each target is a link to it named fuzz_NAME; the
// program runs the target whose name it was started by, so the application is linked once for all
// of them.

#include "fuzz/FuzzTargetTable.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

const FuzzTarget* gTarget = nullptr;

std::string_view FileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string_view name = FileName((*argv)[0]);
    for (std::size_t i = 0; i < kFuzzTargetCount; ++i)
        if (name == kFuzzTargets[i].name) gTarget = &kFuzzTargets[i];
    if (gTarget == nullptr) {
        std::fprintf(stderr, "%.*s is no fuzz target: run one of the links beside this program:\n",
                     static_cast<int>(name.size()), name.data());
        for (std::size_t i = 0; i < kFuzzTargetCount; ++i) std::fprintf(stderr, "  %s\n", kFuzzTargets[i].name);
        std::exit(2);
    }
    return gTarget->initialize != nullptr ? gTarget->initialize(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return gTarget->testOneInput(data, size);
}
