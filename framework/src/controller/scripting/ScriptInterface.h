#pragma once
// What a Lua script can call besides sleep_milliseconds:
//
//   document.get()                  a value for the script's document (ends the script silently
//                                   when the document is gone)
//   doc:get_size()                  page width, height in points
//   doc:set_size(w, h)              the page size, through the document controller's limits
//   doc:is_drawing()                whether any item of the document is still rendering
//   doc:place_test_map(kind, name, variant)   a new map as the Test menu makes it (size factor 2)
//   doc:place_label(text)           the text, 10-point Helvetica in black, as a vector item in
//                                   (0, 0)-(200, 20) at the front
//   doc:get_page_items()            the top-level page items, frontmost first
//   item:get_draw_rect()            the item's bounds: x0, y0, x1, y1
//   item:translate(dx, dy)          moves the item, refused when an item would leave the
//                                   document area
//   get_unique_projection_names()   one name per catalogue projection, in catalogue order
//
// Arguments are refused with the interpreter's argument error before anything is done: sizes and
// offsets must be finite numbers, the kind of a test map a whole number from 0 to 2^31 - 1 and its
// variant one from 0 to 65535, projection names and label texts well-formed UTF-8.
//
// Document and item values hold their objects weakly: a script never keeps a closed document or
// a deleted item alive, and a method on such a value ends the script with "The operation was
// cancelled.". Every read or change of the document runs on the UI thread through a cross-thread
// call and is a document-controller command (one transaction, one undo step, its own error
// message, after which the script ends without a "Script error").

#include "document/model/Model.h"
#include "document/model/ModelObject.h"

#include "numerics/geometry/Rect2.h"
#include "numerics/geometry/Vector2.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/threads/Cancellation.h"

#include <cstdint>
#include <memory>
#include <vector>

struct lua_State;
class DisplayList;
class ILumPageItem;

namespace LuaScripting {

// Registers the two value types ("lum.document", "lum.model_object", each its own "__index"),
// the tables `document` and `model_object` and get_unique_projection_names. Raises only memory
// errors; call it in protected mode.
void RegisterScriptInterface(lua_State* state);

// The UI thread's halves of the calls.
Vector2 UIGetDocumentSize(const std::shared_ptr<Model>& model);
void UISetDocumentSize(const std::shared_ptr<Model>& model, Vector2 size);
void UIPlaceTestMap(const std::shared_ptr<Model>& model, std::uint32_t kind, const UTF8String& projectionName,
                    std::uint32_t variant);
void UIPlaceDisplayList(const std::shared_ptr<Model>& model, const std::shared_ptr<DisplayList>& list,
                        const Rect2& rect);
std::vector<std::shared_ptr<ModelObject>> UIGetTopLevelObjects(const std::shared_ptr<Model>& model);
void UITranslateObject(const std::shared_ptr<ModelObject>& object, Vector2 offset);
// The catalogue's unique projection names (ProjectionHierarchy::ListUniqueProjectionNames over a
// new hierarchy).
std::vector<UTF8String> UIGetUniqueProjectionNames();

// The recording place_label hands over: after the port's defaults (black, "Helvetica" 10), the
// text on the baseline 10 points below the top of its (0, 0)-(200, 20) box.
std::shared_ptr<DisplayList> RecordLabel(const UTF8String& text);

// The object behind a value, or cancel_exception when it no longer exists.
template <class T>
std::shared_ptr<T> LockOrCancel(const std::weak_ptr<T>& pointer) {
    std::shared_ptr<T> locked = pointer.lock();
    if (!locked) throw cancel_exception();
    return locked;
}
// The object as a page item; std::runtime_error "Inappropriate object type for operation".
std::shared_ptr<ILumPageItem> AsPageItem(const std::shared_ptr<ModelObject>& object);

}  // namespace LuaScripting
