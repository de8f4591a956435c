// libFuzzer target: arbitrary bytes as a Lua script, run by the script runner in its sandbox
// against a small document, with this thread as the UI thread. The host must survive every
// script: its memory is held to 64 MiB, and a script still running after 300 ms is cancelled and
// must then end (the fuzzer's time-out catches one that does not). Posted errors are the
// script's business and are dropped.

#include "controller/scripting/LuaScripting.h"

#include "document/file/LumDocumentUtils.h"

#include "runtime/encoding/UTFString.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/Folders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        File::GetSystemTempFolder().s + "lum-fuzz-script-" + std::to_string(::getpid()) + ".lua";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto model = LumDocumentUtils::NewDocument(Vector2(600, 400));
    LuaScripting::RunLimits limits;
    limits.memoryBytes = 64u << 20;
    LuaScripting::StartScript(model, UTF8String(path), limits);
    if (!LuaScripting::RunFrameTicksUntilScriptEnds(0.3, 0.001)) {
        LuaScripting::CancelScript();
        if (!LuaScripting::RunFrameTicksUntilScriptEnds(5, 0.001)) std::abort();  // cancelling failed
    }
    UTF8String text;
    while (ErrorMessages::Pop(text)) {
    }
    return 0;
}
