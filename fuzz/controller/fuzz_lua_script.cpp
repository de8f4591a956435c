// libFuzzer target: arbitrary bytes as a Lua script, run by the script runner as the program runs
// one (its thread, its sandbox, its memory limit) against a small document, with this thread as
// the UI thread. The host must survive every script, and a script still running after 200 ms is
// cancelled: one second later its run must have ended, its state closed and its thread joined.
// Posted errors are the script's business and are dropped.

#include "controller/scripting/LuaScripting.h"

#include "document/file/LumDocumentUtils.h"

#include "runtime/encoding/UTFString.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/Folders.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr double kRunSeconds = 0.2;
constexpr double kEndSeconds = 1.0;
constexpr double kTickSeconds = 0.001;
constexpr double kPrepareSeconds = 10;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Cancels the run. Cancel reaches a run only while it is published (running): one still being
// prepared is asked again until it runs; one already closing needs no cancel.
void Cancel() {
    for (double waited = 0; !LuaScripting::ScriptThreadEnded(); waited += kTickSeconds) {
        const bool running = LuaScripting::IsScriptRunning();
        LuaScripting::CancelScript();
        if (running) return;
        if (waited > kPrepareSeconds) Fail("the script's run neither ran nor ended");
        LuaScripting::RunFrameTicksUntilScriptEnds(kTickSeconds, kTickSeconds);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        File::GetSystemTempFolder().s + "lum-fuzz-script-" + std::to_string(::getpid()) + ".lua";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto model = LumDocumentUtils::NewDocument(Vector2(600, 400));
    LuaScripting::StartScript(model, UTF8String(path));
    if (!LuaScripting::RunFrameTicksUntilScriptEnds(kRunSeconds, kTickSeconds)) {
        Cancel();
        if (!LuaScripting::RunFrameTicksUntilScriptEnds(kEndSeconds, kTickSeconds))
            Fail("the script's run was still alive a second after Cancel");
    }
    UTF8String text;
    while (ErrorMessages::Pop(text)) {
    }
    return 0;
}
