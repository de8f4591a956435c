#pragma once
// A page item drawn small, for the previews of dialogs: fitted into a window without distortion
// and centred, drawn by the core as a view draws it (thread-rendered items from their rendered
// pictures, the others through their own drawing). Core side only; UI thread only.

#include "win/portable/dialogs/FormDialogs.h"

#include <chrono>
#include <memory>

class ModelObject;

namespace WinForms {

// Where an item `itemWidth` x `itemHeight` (any unit) goes in a window of `width` x `height`
// pixels: the full width when the item is relatively wider, its height w / r rounded half away
// from zero and its top at floor((height - w / r) / 2) (r the item's aspect); else the full height,
// centred across in the same way.
Rect PreviewRect(double itemWidth, double itemHeight, int width, int height);

// The page item drawn into its preview rectangle of a `width` x `height` window, its pixels
// premultiplied and transparent where it draws nothing; an empty picture for an object that is
// not a page item, an item without extent or a window without pixels. A thread-rendered item still
// being drawn is waited for up to `patience` (a preview is drawn once), then shown as it stands.
Picture RenderPreview(const std::shared_ptr<ModelObject>& item, int width, int height,
                      std::chrono::milliseconds patience = std::chrono::milliseconds(0));

}  // namespace WinForms
