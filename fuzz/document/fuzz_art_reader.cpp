// libFuzzer target: the art reader over arbitrary bytes as an art file, drawing into a recording
// through the optimizing port as placing an art file does. A bounding box it accepts must be
// finite and no larger than a document.

#include "document/art/AIParser.h"
#include "document/threadrendered/RecordedArt.h"

#include "runtime/files/FileAccess.h"
#include "runtime/persist/PreferenceStore.h"
#include "runtime/settings/SpecialSettings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <exception>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = std::make_shared<File::ReadOnlyMemFile>(data, data + size, UTF8String("fuzz.ai"));
    Rect2 bounds(NAN, NAN, NAN, NAN);
    try {
        RecordedArt::Record([&](const std::shared_ptr<IGraphicsPort>& port) {
            AIParser parser(file);
            parser.Parse(bounds, port);
        });
    } catch (const std::exception&) {
        return 0;  // the reader's refusals, and the recording's own
    }
    const double limit = SpecialSettings::DocumentMaxLinearPoints();
    if (!(std::fabs(bounds.x1 - bounds.x0) <= limit) || !(std::fabs(bounds.y1 - bounds.y0) <= limit)) std::abort();
    return 0;
}
