// libFuzzer target: the name of an animation's temporary frame file as the export reads it back
// from the output folder, where a user may have renamed it. A name that reads must give the same
// geometry once written out again under the export's own form.

#include "controller/animation/AnimationFrameFiles.h"

#include "runtime/files/Folders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const UTF8String name(std::string(reinterpret_cast<const char*>(data), size));
    TempFrameGeometry geometry;
    if (!AnimationFrames::ParseTempFrameName(name, geometry)) return 0;
    AnimationOutput output;
    const UTF8String again = File::NameWithoutPath(AnimationFrames::TempFramePath(output, 1, geometry));
    TempFrameGeometry read;
    if (!AnimationFrames::ParseTempFrameName(again, read) || read.width != geometry.width ||
        read.height != geometry.height || read.x != geometry.x || read.y != geometry.y)
        std::abort();
    return 0;
}
