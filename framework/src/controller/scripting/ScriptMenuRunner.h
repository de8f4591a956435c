#pragma once
// The Lua script runner as the Script menu reaches it.

#include "uimodel/scriptmenu/ScriptMenu.h"

#include <memory>

namespace LuaScripting {

// A runner whose operations are LuaScripting's ListScripts, IsScriptRunning, StartScript and
// CancelScript.
std::shared_ptr<ScriptMenus::IScriptRunner> MenuRunner();

}  // namespace LuaScripting
