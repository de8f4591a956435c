#include "controller/scripting/ScriptInterface.h"

#include "controller/scripting/ScriptArguments.h"
#include "controller/scripting/ScriptGuard.h"

#include "controller/documents/DocumentController.h"
#include "controller/documents/PageItemAccess.h"

#include "uimodel/crossthread/CrossThreadCall.h"
#include "uimodel/projectionhierarchy/ProjectionHierarchy.h"

#include "runtime/errors/ErrorMessages.h"

#include "document/file/LumDocument.h"
#include "document/pageitems/LumPageItem.h"
#include "document/threadrendered/RecordedArt.h"
#include "document/threadrendered/ThreadRenderedObject.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

namespace LuaScripting {
namespace {

constexpr double kLabelWidth = 200;
constexpr double kLabelHeight = 20;
constexpr double kLabelBaseline = 10;  // points below the label's top edge
constexpr double kTestMapSizeFactor = 2.0;
// What the controller takes as a test map's kind (an int) and variant (which a map keeps in 16 bits).
constexpr std::int64_t kMostTestMapKind = INT32_MAX;
constexpr std::int64_t kMostTestMapVariant = UINT16_MAX;

template <class T>
WeakBox<T>* CheckValue(lua_State* state, const char* metatable) {
    return static_cast<WeakBox<T>*>(luaL_checkudata(state, 1, metatable));
}

// ---- arguments ----
// Numbers are finite and integers whole and in range before they are converted; texts are
// well-formed UTF-8, which every port can draw and every export write.

struct DocumentArgs {
    WeakBox<Model>* document;
};
void ReadDocumentArgs(lua_State* state, DocumentArgs& args) { args.document = CheckValue<Model>(state, kDocumentMetatable); }

struct SizeArgs {
    WeakBox<Model>* document;
    double width;
    double height;
};
void ReadSizeArgs(lua_State* state, SizeArgs& args) {
    args.document = CheckValue<Model>(state, kDocumentMetatable);
    args.width = CheckFiniteNumber(state, 2);
    args.height = CheckFiniteNumber(state, 3);
}

// Strings stay valid while they are arguments on the stack, which outlives the body.
struct TestMapArgs {
    WeakBox<Model>* document;
    std::int64_t kind;
    const char* name;
    std::size_t nameLength;
    std::int64_t variant;
};
// Refuses a placement beyond the run's limits (RunLimits) with a script error.
void CheckPlacement(lua_State* state, bool map) {
    const ScriptContext* context = FindContext(state);
    if (!context) return;  // the guard has refused the call already
    const RunLimits& limits = context->fLimits;
    if (map && limits.maps != 0 && context->fMapsPlaced >= limits.maps)
        luaL_error(state, "A script may place at most %d maps in one run", static_cast<int>(limits.maps));
    if (limits.pageItems != 0 && context->fPageItemsPlaced >= limits.pageItems)
        luaL_error(state, "A script may place at most %d page items in one run", static_cast<int>(limits.pageItems));
}

void CountPlacement(ScriptContext& context, bool map) {
    ++context.fPageItemsPlaced;
    if (map) ++context.fMapsPlaced;
}

void ReadTestMapArgs(lua_State* state, TestMapArgs& args) {
    CheckPlacement(state, true);
    args.document = CheckValue<Model>(state, kDocumentMetatable);
    args.kind = CheckIntegerIn(state, 2, 0, kMostTestMapKind);
    args.name = CheckText(state, 3, args.nameLength);
    args.variant = CheckIntegerIn(state, 4, 0, kMostTestMapVariant);
}

struct LabelArgs {
    WeakBox<Model>* document;
    const char* text;
    std::size_t textLength;
};
void ReadLabelArgs(lua_State* state, LabelArgs& args) {
    CheckPlacement(state, false);
    args.document = CheckValue<Model>(state, kDocumentMetatable);
    args.text = CheckText(state, 2, args.textLength);
}

struct ObjectArgs {
    WeakBox<ModelObject>* object;
};
void ReadObjectArgs(lua_State* state, ObjectArgs& args) {
    args.object = CheckValue<ModelObject>(state, kModelObjectMetatable);
}

struct TranslateArgs {
    WeakBox<ModelObject>* object;
    double dx;
    double dy;
};
void ReadTranslateArgs(lua_State* state, TranslateArgs& args) {
    args.object = CheckValue<ModelObject>(state, kModelObjectMetatable);
    args.dx = CheckFiniteNumber(state, 2);
    args.dy = CheckFiniteNumber(state, 3);
}

// ---- bodies ----

// The texts a document command posted while it ran for the script, as one failure: the script
// may catch it, and the runner shows it if it ends the run.
void ThrowIfPosted(const std::vector<UTF8String>& posted) {
    if (posted.empty()) return;
    std::string text;
    for (const UTF8String& one : posted) text += (text.empty() ? "" : "\n") + one.s;
    throw std::runtime_error(text);
}

// Runs the operation on the UI thread, collecting what it posts instead of queueing it; what it
// posted comes back as its failure, before anything it threw.
template <class T>
T OnUIThread(ScriptContext& context, std::function<T()> operation) {
    // Filled on the UI thread while this thread waits for the call; read once it has run.
    std::vector<UTF8String> posted;
    cross_thread_function_call<T> call([&posted, &operation]() -> T {
        const ErrorMessages::Collector collect(posted);
        return operation();
    });
    bool ran = false;
    try {
        if constexpr (std::is_void_v<T>) {
            call.Call(*context.fSite);
            ran = true;
            ThrowIfPosted(posted);
        } else {
            T result = call.Call(*context.fSite);
            ran = true;
            ThrowIfPosted(posted);
            return result;
        }
    } catch (...) {
        if (!ran) ThrowIfPosted(posted);
        throw;
    }
}

void GetDocumentBody(ScriptContext& context, const NoArgs&, ScriptResults& results) {
    if (context.fDocument.expired()) throw FalloutSignal();
    results.AddDocument(context.fDocument);
}

void GetSizeBody(ScriptContext& context, const DocumentArgs& args, ScriptResults& results) {
    const std::shared_ptr<Model> model = LockOrCancel(args.document->pointer);
    const Vector2 size = OnUIThread<Vector2>(context, [model] { return UIGetDocumentSize(model); });
    results.AddNumber(size.x);
    results.AddNumber(size.y);
}

void SetSizeBody(ScriptContext& context, const SizeArgs& args, ScriptResults&) {
    const std::shared_ptr<Model> model = LockOrCancel(args.document->pointer);
    const Vector2 size(args.width, args.height);
    OnUIThread<void>(context, [model, size] { UISetDocumentSize(model, size); });
}

void IsDrawingBody(ScriptContext&, const DocumentArgs& args, ScriptResults& results) {
    const std::shared_ptr<Model> model = LockOrCancel(args.document->pointer);
    // The manager guards itself; no call to the UI thread is needed.
    results.AddBoolean(ThreadRenderedObjectManager::Instance().IsDrawing(model));
}

void PlaceTestMapBody(ScriptContext& context, const TestMapArgs& args, ScriptResults&) {
    const auto kind = static_cast<std::uint32_t>(args.kind);
    const auto variant = static_cast<std::uint32_t>(args.variant);
    const UTF8String name(std::string(args.name, args.nameLength));
    const std::shared_ptr<Model> model = LockOrCancel(args.document->pointer);
    OnUIThread<void>(context, [model, kind, name, variant] { UIPlaceTestMap(model, kind, name, variant); });
    CountPlacement(context, true);
}

void PlaceLabelBody(ScriptContext& context, const LabelArgs& args, ScriptResults&) {
    const std::shared_ptr<DisplayList> list = RecordLabel(UTF8String(std::string(args.text, args.textLength)));
    const std::shared_ptr<Model> model = LockOrCancel(args.document->pointer);
    const Rect2 rect(0, 0, kLabelWidth, kLabelHeight);
    OnUIThread<void>(context, [model, list, rect] { UIPlaceDisplayList(model, list, rect); });
    CountPlacement(context, false);
}

void GetPageItemsBody(ScriptContext& context, const DocumentArgs& args, ScriptResults& results) {
    const std::shared_ptr<Model> model = LockOrCancel(args.document->pointer);
    results.AddObjects(OnUIThread<std::vector<std::shared_ptr<ModelObject>>>(
        context, [model] { return UIGetTopLevelObjects(model); }));
}

void GetDrawRectBody(ScriptContext& context, const ObjectArgs& args, ScriptResults& results) {
    const std::shared_ptr<ILumPageItem> item = AsPageItem(LockOrCancel(args.object->pointer));
    const Rect2 bounds = OnUIThread<Rect2>(context, [item] { return item->Bounds(); });
    for (const double value : {bounds.x0, bounds.y0, bounds.x1, bounds.y1}) results.AddNumber(value);
}

void TranslateBody(ScriptContext& context, const TranslateArgs& args, ScriptResults&) {
    const std::shared_ptr<ModelObject> object = LockOrCancel(args.object->pointer);
    AsPageItem(object);
    const Vector2 offset(args.dx, args.dy);
    OnUIThread<void>(context, [object, offset] { UITranslateObject(object, offset); });
}

void UniqueNamesBody(ScriptContext& context, const NoArgs&, ScriptResults& results) {
    // Built on the UI thread: building the hierarchy checks the catalogue and shows a box for
    // any inconsistency, which only the UI thread may do.
    const std::vector<UTF8String> names =
        OnUIThread<std::vector<UTF8String>>(context, [] { return UIGetUniqueProjectionNames(); });
    std::vector<std::string> texts;
    texts.reserve(names.size());
    for (const UTF8String& name : names) texts.push_back(name.s);
    results.AddStrings(std::move(texts));
}

// "__gc", also when a script calls it itself: empties a value of its own kind, once.
template <class T>
int CollectValue(lua_State* state) {
    void* memory = lua_touserdata(state, 1);
    if (!memory || !lua_getmetatable(state, 1)) return 0;
    lua_getfield(state, LUA_REGISTRYINDEX, std::is_same_v<T, Model> ? kDocumentMetatable : kModelObjectMetatable);
    const bool ofItsKind = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    if (ofItsKind) static_cast<WeakBox<T>*>(memory)->pointer.reset();
    return 0;
}

const luaL_Reg kDocumentMethods[] = {
    {"__gc", CollectValue<Model>},
    {"get_size", Guarded<DocumentArgs, ReadDocumentArgs, GetSizeBody>},
    {"set_size", Guarded<SizeArgs, ReadSizeArgs, SetSizeBody>},
    {"is_drawing", Guarded<DocumentArgs, ReadDocumentArgs, IsDrawingBody>},
    {"place_test_map", Guarded<TestMapArgs, ReadTestMapArgs, PlaceTestMapBody>},
    {"place_label", Guarded<LabelArgs, ReadLabelArgs, PlaceLabelBody>},
    {"get_page_items", Guarded<DocumentArgs, ReadDocumentArgs, GetPageItemsBody>},
    {nullptr, nullptr},
};
const luaL_Reg kDocumentFunctions[] = {
    {"get", Guarded<NoArgs, ReadNoArgs, GetDocumentBody>},
    {nullptr, nullptr},
};
const luaL_Reg kModelObjectMethods[] = {
    {"__gc", CollectValue<ModelObject>},
    {"get_draw_rect", Guarded<ObjectArgs, ReadObjectArgs, GetDrawRectBody>},
    {"translate", Guarded<TranslateArgs, ReadTranslateArgs, TranslateBody>},
    {nullptr, nullptr},
};
const luaL_Reg kNoFunctions[] = {{nullptr, nullptr}};

// The values' metatable holds their "__gc" and, as "__index", a table of their methods ("__gc"
// among them, so that a script may call it). Neither table is reachable from a script: the
// metatable is hidden from getmetatable and setmetatable, and the methods table names no "__index"
// of its own. A script that reached either could put a "__gc" of its own there, which would run
// while the state closes, after the run has ended, where nothing can cancel it; or take "__gc"
// away and strand the values' references.
void RegisterType(lua_State* state, const char* metatable, lua_CFunction collect, const luaL_Reg* methods,
                  const char* table, const luaL_Reg* functions) {
    luaL_newmetatable(state, metatable);
    lua_pushcfunction(state, collect);
    lua_setfield(state, -2, "__gc");
    lua_pushboolean(state, 0);
    lua_setfield(state, -2, "__metatable");
    lua_newtable(state);
    luaL_register(state, nullptr, methods);
    lua_setfield(state, -2, "__index");
    luaL_register(state, table, functions);
    lua_pop(state, 2);
}

}  // namespace

void RegisterScriptInterface(lua_State* state) {
    RegisterType(state, kDocumentMetatable, CollectValue<Model>, kDocumentMethods, "document", kDocumentFunctions);
    RegisterType(state, kModelObjectMetatable, CollectValue<ModelObject>, kModelObjectMethods, "model_object",
                 kNoFunctions);
    lua_pushcfunction(state, (Guarded<NoArgs, ReadNoArgs, UniqueNamesBody>));
    lua_setfield(state, LUA_GLOBALSINDEX, "get_unique_projection_names");
}

Vector2 UIGetDocumentSize(const std::shared_ptr<Model>& model) { return PageItems::Document(model).GetSize(); }

void UISetDocumentSize(const std::shared_ptr<Model>& model, Vector2 size) {
    DocumentController(model).SetDocumentSize(size);
}

void UIPlaceTestMap(const std::shared_ptr<Model>& model, std::uint32_t kind, const UTF8String& projectionName,
                    std::uint32_t variant) {
    DocumentController(model).AddMap(static_cast<std::int32_t>(kind), projectionName, static_cast<std::int32_t>(variant),
                                     kTestMapSizeFactor);
}

void UIPlaceDisplayList(const std::shared_ptr<Model>& model, const std::shared_ptr<DisplayList>& list,
                        const Rect2& rect) {
    DocumentController(model).PlaceDisplayList(list, rect);
}

std::vector<std::shared_ptr<ModelObject>> UIGetTopLevelObjects(const std::shared_ptr<Model>& model) {
    return PageItems::TopGroup(model)->GetChildren();
}

void UITranslateObject(const std::shared_ptr<ModelObject>& object, Vector2 offset) {
    const std::shared_ptr<Model> model = object->GetModel();
    if (!model) throw cancel_exception();
    DocumentController(model).MoveObjects({object}, offset, false);
}

std::vector<UTF8String> UIGetUniqueProjectionNames() {
    std::vector<UTF8String> names;
    ProjectionHierarchy::ListUniqueProjectionNames(ProjectionHierarchy::Build(), {}, names);
    return names;
}

std::shared_ptr<DisplayList> RecordLabel(const UTF8String& text) {
    // Art here runs down the page, as the page does: the text goes straight onto its baseline
    // (flipping the y axis first would stand the label on its head).
    return RecordedArt::Record([&text](const std::shared_ptr<IGraphicsPort>& port) { port->show_text(0, kLabelBaseline, text); });
}

std::shared_ptr<ILumPageItem> AsPageItem(const std::shared_ptr<ModelObject>& object) {
    auto item = std::dynamic_pointer_cast<ILumPageItem>(object);
    if (!item) throw std::runtime_error("Inappropriate object type for operation");
    return item;
}

}  // namespace LuaScripting
