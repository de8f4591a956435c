// libFuzzer target: a persisted display list as it is stored inside documents, loaded and then
// played into a logging port. Damaged bytes must end in an error, never a crash, a hang or an
// allocation beyond what the input holds.

#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "graphics/logging/LoggingGraphicsPort.h"
#include "runtime/persist/PersistMemStream.h"

#include <cstdint>
#include <exception>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const PersistMemIOBuffer buffer(data, data + size);
        PersistMemIStream in(buffer);
        auto list = std::make_shared<DisplayList>();
        list->Load(in);
        // Lines are counted, not kept: a long list must not grow the fuzzer's memory with its log.
        std::size_t lines = 0;
        GraphicsPortRecorder::DangerousReplay(list, std::make_shared<LoggingGraphicsPort>([&](const UTF8String&) { ++lines; }));
    } catch (const std::exception&) {
    }
    return 0;
}
