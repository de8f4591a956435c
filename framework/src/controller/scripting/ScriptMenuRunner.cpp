/*
 * Adapts the free functions of LuaScripting to the Script menu's runner interface by forwarding
 * each call.
 */
#include "controller/scripting/ScriptMenuRunner.h"

#include "controller/scripting/LuaScripting.h"

namespace LuaScripting {
namespace {

class LuaMenuRunner final : public ScriptMenus::IScriptRunner {
public:
    std::vector<UTF8String> ListScripts() override {
        ScriptList list;
        LuaScripting::ListScripts(list);
        return list;
    }
    // The qualifier matters: unqualified, the name would find this member and recurse for ever.
    bool IsScriptRunning() override { return LuaScripting::IsScriptRunning(); }
    void StartScript(const std::shared_ptr<Model>& model, const UTF8String& path) override {
        LuaScripting::StartScript(model, path);
    }
    void CancelScript() override { LuaScripting::CancelScript(); }
};

}  // namespace

// The runner has no fields, so separately made ones act alike.
std::shared_ptr<ScriptMenus::IScriptRunner> MenuRunner() { return std::make_shared<LuaMenuRunner>(); }

}  // namespace LuaScripting
