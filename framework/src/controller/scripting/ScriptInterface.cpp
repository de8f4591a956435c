#include "controller/scripting/ScriptInterface.h"

#include "controller/scripting/ScriptGuard.h"

#include "controller/documents/DocumentController.h"
#include "controller/documents/PageItemAccess.h"

#include "uimodel/crossthread/CrossThreadCall.h"
#include "uimodel/projectionhierarchy/ProjectionHierarchy.h"

#include "document/file/LumDocument.h"
#include "document/pageitems/LumPageItem.h"
#include "document/threadrendered/RecordedArt.h"
#include "document/threadrendered/ThreadRenderedObject.h"

#include <stdexcept>
#include <string>

extern "C" {
#include <lauxlib.h>
}

namespace LuaScripting {
namespace {

constexpr double kLabelWidth = 200;
constexpr double kLabelHeight = 20;
constexpr double kLabelBaseline = 10;  // points below the label's top edge
constexpr double kTestMapSizeFactor = 2.0;

template <class T>
WeakBox<T>* CheckValue(lua_State* state, const char* metatable) {
    return static_cast<WeakBox<T>*>(luaL_checkudata(state, 1, metatable));
}

// ---- arguments ----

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
    args.width = luaL_checknumber(state, 2);
    args.height = luaL_checknumber(state, 3);
}

// Strings stay valid while they are arguments on the stack, which outlives the body.
struct TestMapArgs {
    WeakBox<Model>* document;
    lua_Integer kind;
    const char* name;
    std::size_t nameLength;
    lua_Integer variant;
};
void ReadTestMapArgs(lua_State* state, TestMapArgs& args) {
    args.document = CheckValue<Model>(state, kDocumentMetatable);
    args.kind = luaL_checkinteger(state, 2);
    args.name = luaL_checklstring(state, 3, &args.nameLength);
    args.variant = luaL_checkinteger(state, 4);
}

struct LabelArgs {
    WeakBox<Model>* document;
    const char* text;
    std::size_t textLength;
};
void ReadLabelArgs(lua_State* state, LabelArgs& args) {
    args.document = CheckValue<Model>(state, kDocumentMetatable);
    args.text = luaL_checklstring(state, 2, &args.textLength);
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
    args.dx = luaL_checknumber(state, 2);
    args.dy = luaL_checknumber(state, 3);
}

// ---- bodies ----

template <class T>
T OnUIThread(ScriptContext& context, std::function<T()> operation) {
    cross_thread_function_call<T> call(std::move(operation));
    return call.Call(*context.fSite);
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
}

void PlaceLabelBody(ScriptContext& context, const LabelArgs& args, ScriptResults&) {
    const std::shared_ptr<DisplayList> list = RecordLabel(UTF8String(std::string(args.text, args.textLength)));
    const std::shared_ptr<Model> model = LockOrCancel(args.document->pointer);
    const Rect2 rect(0, 0, kLabelWidth, kLabelHeight);
    OnUIThread<void>(context, [model, list, rect] { UIPlaceDisplayList(model, list, rect); });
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

void RegisterType(lua_State* state, const char* metatable, const luaL_Reg* methods, const char* table,
                  const luaL_Reg* functions) {
    luaL_newmetatable(state, metatable);
    lua_pushstring(state, "__index");
    lua_pushvalue(state, -2);
    lua_settable(state, -3);
    // Hidden from getmetatable and setmetatable: a script could otherwise take "__gc" away and
    // strand the values' references.
    lua_pushboolean(state, 0);
    lua_setfield(state, -2, "__metatable");
    luaL_register(state, nullptr, methods);
    luaL_register(state, table, functions);
    lua_pop(state, 2);
}

}  // namespace

void RegisterScriptInterface(lua_State* state) {
    RegisterType(state, kDocumentMetatable, kDocumentMethods, "document", kDocumentFunctions);
    RegisterType(state, kModelObjectMetatable, kModelObjectMethods, "model_object", kNoFunctions);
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
