// libFuzzer target: a persisted display list as it is stored inside documents, loaded, played
// into a logging port, indexed by its paths and played again passing over every other span of
// the index. Damaged bytes must end in an error, never a crash, a hang or an allocation beyond
// what the input holds; the index of a damaged list covers what lies before the damage.

#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "graphics/displaylist/PathIndex.h"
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
        const auto log = std::make_shared<LoggingGraphicsPort>([&](const UTF8String&) { ++lines; });
        try {
            GraphicsPortRecorder::DangerousReplay(list, log);
        } catch (const std::exception&) {
        }
        const auto index = list->PathIndex();
        std::uint64_t previousEnd = 0;
        for (const DisplayListPathIndex::Span& span : index->spans) {
            if (span.begin < previousEnd || span.end <= span.begin) __builtin_trap();
            previousEnd = span.end;
        }
        bool pass = false;
        GraphicsPortRecorder::ReplayPassingOver(list, log, *index, [&](const DisplayListPathIndex::Span&) { return pass = !pass; });
    } catch (const std::exception&) {
    }
    return 0;
}
