// The facade's document view: the view through which a document window edits its document, with
// its controller and the shell's dialogs, its commands, menus and selection tool, its read-out,
// and the painting pass with the busy decorations and the selection's marks.

#include "win/portable/ShellFacade.h"

#include "win/portable/FacadeSupport.h"
#include "win/portable/FacadeViews.h"
#include "win/portable/Pixels.h"
#include "win/portable/ShellViewUI.h"

#include "controller/documents/DocumentController.h"
#include "controller/documents/DocumentFileHandler.h"
#include "document/model/Model.h"
#include "document/pageitems/LumPageItem.h"
#include "document/threadrendered/ThreadRenderedObject.h"
#include "runtime/appinfo/AppInfo.h"
#include "runtime/notifications/Notifications.h"
#include "uimodel/projectionmenus/ProjectionMenus.h"
#include "views/busy/BusyDecorations.h"
#include "views/document/LumDocumentView.h"

#include <algorithm>
#include <map>

namespace ShellFacade {

// What a document view keeps besides the view: its controller and the busy decorations of the
// items that were rendering at the last painting pass.
struct DocumentViewParts {
    // Shared with the LumDocumentView, which OpenDocumentView builds on this same controller, so
    // edits made through either one go through one object.
    std::shared_ptr<DocumentController> controller;
    // Not owned here: the OpenedView holds the view itself. Null until OpenDocumentView has
    // constructed the view, so users must check it.
    LumDocumentView* view = nullptr;
    // Ordered by ownership rather than by pointer value, so a pointer obtained by casting the same
    // model object to the interface again finds its entry. The keys are owning pointers: an item
    // stays alive at least until a later pass replaces the map.
    std::map<std::shared_ptr<IThreadRenderedObject>, std::shared_ptr<ThreadRenderedObjectDecorators>, std::owner_less<>>
        decorators;
};

namespace {

// The window system's colours are 0x00BBGGRR; the surface's pixels 0xAARRGGBB.
constexpr std::uint32_t kBusyOutline = 0xC0C0C0;
// Red 0xFF, green 0xB4, blue 0xE1 in the window system's byte order.
constexpr std::uint32_t kHighlightColor = 0xE1B4FF;
constexpr double kHighlightOpacity = 0.15;
// Blue, not red, because the low byte is red here: Opaque turns it into 0xFF0000FF.
constexpr std::uint32_t kSelectedOutline = 0xFF0000;

// Swaps the red and blue bytes and sets full alpha; green is already in place. For example
// 0xE1B4FF becomes 0xFFFFB4E1.
std::uint32_t Opaque(std::uint32_t colorref) {
    return 0xFF000000u | ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// Null both for an id that isn't open and for an opened view without a document view, so callers
// need one check for the two cases.
LumDocumentView* DocumentViewOf(ViewId view) {
    OpenedView* opened = FindView(view);
    return opened ? opened->documentView : nullptr;
}

// The first child of the model's root, on which hit testing and the selection outlines work. Null
// when there is no model, no root, or a root without children.
std::shared_ptr<ModelObject> TopGroup(const LumDocumentView& view) {
    const auto model = view.GetModel();
    const auto root = model ? model->GetRoot() : nullptr;
    return root && root->ChildCount() > 0 ? root->GetChild(0) : nullptr;
}

// False both for a command with no row in the table and for one the shell runs itself.
bool KnownToTheView(int command) {
    const DocumentViewCommands::Command* row = DocumentViewCommands::Find(command);
    return row && row->by != DocumentViewCommands::RunBy::kShell;
}

// Pixel work of a pass, in the surface's pixels (the area's top-left view pixel at (0, 0)).
class PassPixels {
public:
    explicit PassPixels(PixelSurface& surface) : fSurface(surface) {}
    // A one-pixel outline through the four corners, right and bottom included (as the window
    // system's lines from corner to corner draw it).
    void Outline(const WinViews::RectI& r, std::uint32_t argb) {
        // Both ends are included, so {2, 3, 5, 6} marks the border of a block of 4 by 4 pixels,
        // and a rectangle of zero size still marks one pixel. Corners are written twice, which
        // changes nothing because Put overwrites instead of blending.
        for (int x = r.left; x <= r.right; ++x) {
            Put(x, r.top, argb);
            Put(x, r.bottom, argb);
        }
        for (int y = r.top; y <= r.bottom; ++y) {
            Put(r.left, y, argb);
            Put(r.right, y, argb);
        }
    }
    // Composites a premultiplied pixel over the rectangle, right and bottom excluded.
    void Wash(const WinViews::RectI& r, std::uint32_t premultiplied) {
        // The share of the destination that remains, out of 255.
        const std::uint32_t keep = 255 - (premultiplied >> 24);
        // Clipped here once, so the loops can use the surface without a check per pixel. A
        // rectangle wholly outside gives an empty range and nothing is drawn.
        const int x0 = std::max(r.left, 0), x1 = std::min(r.right, fSurface.Width());
        const int y0 = std::max(r.top, 0), y1 = std::min(r.bottom, fSurface.Height());
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t d = fSurface.At(x, y);
                std::uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    // Source plus remaining destination, where 127 makes the division round to
                    // nearest. With source alpha and channel both 38, keep is 217; a destination
                    // of 255 contributes (255 * 217 + 127) / 255 = 217, and the sum is 255. The
                    // alpha byte takes the same route, so opaque pixels stay opaque.
                    const std::uint32_t channel = ((premultiplied >> shift) & 0xFF) + (((d >> shift) & 0xFF) * keep + 127) / 255;
                    // A source channel larger than its alpha could push the sum past 255; without
                    // the clamp it would spill into the next channel.
                    out |= std::min<std::uint32_t>(channel, 255) << shift;
                }
                fSurface.Set(x, y, out);
            }
    }

private:
    void Put(int x, int y, std::uint32_t argb) {
        // Outlines may reach beyond the painted area, so each pixel is checked and those outside
        // are dropped.
        if (x >= 0 && y >= 0 && x < fSurface.Width() && y < fSurface.Height()) fSurface.Set(x, y, argb);
    }
    PixelSurface& fSurface;
};

// From view pixels to the pass's surface pixels. With an area starting at x = 100, a left edge at
// 120 lands at 20; an edge before the area becomes negative and is left to the clipping in
// PassPixels.
WinViews::RectI Shifted(const WinViews::RectI& r, const WinViews::RectI& area) {
    return {r.left - area.left, r.top - area.top, r.right - area.left, r.bottom - area.top};
}

// Where the busy decorations draw during a pass: the surface's pixels, and the caption through
// cairo.
class PassBusyCanvas final : public IBusyCanvas {
public:
    // Opens the pass's pixel access and keeps it open for the canvas's life, apart from the time
    // DrawText spends in cairo. Code using the pass must therefore let the canvas go out of scope
    // before it opens the pixels again.
    explicit PassBusyCanvas(PaintPass& pass) : fPass(pass), fSurface(pass.BeginPixels()), fTarget(fSurface) {}
    ~PassBusyCanvas() override { fPass.EndPixels(); }
    IDrawTarget& Target() override { return fTarget; }
    // Empty text returns before the pixel access is touched, so the closing and reopening below
    // stay paired.
    void DrawText(const DeviceRect& rect, const UTF8String& text) override {
        if (text.s.empty()) return;
        // Pixel access has to be closed while cairo draws on the same surface.
        fPass.EndPixels();
        cairo_t* cairo = fPass.Cairo();
        cairo_save(cairo);
        // The rectangle is in surface pixels, so whatever transform and clip the pass has set must
        // not apply. The save and restore around this give them back to the pass.
        cairo_identity_matrix(cairo);
        cairo_reset_clip(cairo);
        cairo_rectangle(cairo, rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
        // A caption wider or taller than its rectangle is cut off at the edge.
        cairo_clip(cairo);
        cairo_select_font_face(cairo, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cairo, 11);
        cairo_set_source_rgb(cairo, 0, 0, 0);
        // Cairo places text by its baseline, not its top. Moving down by the font size puts the
        // letters inside the rectangle: with y0 = 40 the baseline is at 51.
        cairo_move_to(cairo, rect.x0, rect.y0 + 11);
        cairo_show_text(cairo, text.s.c_str());
        cairo_restore(cairo);
        // Reopened for the drawing that follows and for the destructor's EndPixels. fSurface and
        // fTarget are still the ones taken in the constructor, so this relies on the pass giving
        // the same surface each time.
        fPass.BeginPixels();
    }
    // Takes red in the high byte, as the surface does, so only alpha is added; a window system
    // colour would need Opaque instead. The edges at x1 and y1 are drawn too.
    void FrameRect(const DeviceRect& rect, std::uint32_t rgb) override {
        PassPixels(fSurface).Outline({rect.x0, rect.y0, rect.x1, rect.y1}, 0xFF000000u | rgb);
    }

private:
    PaintPass& fPass;
    PixelSurface& fSurface;
    // Declared after fSurface because members are initialised in declaration order and this one is
    // built from that reference.
    SurfaceTarget fTarget;
};

// The client rectangle of an item's spinner and caption.
WinViews::RectI BusyAreaOf(const LumDocumentView& view, WinViews::PointI scroll, const std::shared_ptr<IThreadRenderedObject>& object) {
    const auto model = ThreadRenderedObject::ToModelObject(object);
    auto* item = dynamic_cast<ILumPageItem*>(model.get());
    // Without page item bounds there is no place for a spinner, so the caller gets an empty
    // rectangle.
    if (!item) return {0, 0, 0, 0};
    const WinViews::RectI b = ViewRectOf(item->Bounds(), view.DocumentToView());
    // Subtracting the scroll position turns view pixels into client pixels: an item at 300 in a
    // view scrolled by 250 has its spinner placed from 50.
    const DeviceRect area = ThreadRenderedObjectDecorators::BusyArea(b.left - scroll.x, b.top - scroll.y);
    return {area.x0, area.y0, area.x1, area.y1};
}

}  // namespace

// Asks the window to repaint only the spinner and caption, not the whole item. Does nothing unless
// the last completed painting pass kept decorations for the object, so an item that has just begun
// rendering gets its first ones from a pass, not from here.
void RepaintDecorationsOf(DocumentViewParts& parts, const std::shared_ptr<ModelObject>& object, const ViewHost& host) {
    const auto rendered = std::dynamic_pointer_cast<IThreadRenderedObject>(object);
    if (!rendered || !parts.view || !host.invalidate || !parts.decorators.count(rendered)) return;
    // A host without a scroll callback is treated as unscrolled.
    const WinViews::PointI scroll = host.scrollPosition ? host.scrollPosition(host.window) : WinViews::PointI{};
    host.invalidate(host.window, BusyAreaOf(*parts.view, scroll, rendered));
}

// Returns 0 when the document has no handler or model, or when a step fails before the view is
// registered. The parts come first because both the host and the view are built on them.
ViewId OpenDocumentView(DocumentId document, const ViewHost& host) noexcept {
    ViewId id = 0;
    ReportingErrors([&] {
        const auto handler = HandlerOf(document);
        const auto model = handler ? handler->GetModel() : nullptr;
        if (!model) return;
        OpenedView opened;
        opened.model = model;
        opened.parts = std::make_shared<DocumentViewParts>();
        opened.parts->controller = std::make_shared<DocumentController>(model);
        // The host receives the parts while their view pointer is still null, which is why
        // RepaintDecorationsOf tests it.
        opened.host = MakeViewHost(host, opened.parts);
        // The view gets a plain pointer to the host, so the OpenedView that owns both must keep
        // the host for as long as the view.
        auto view = std::make_unique<LumDocumentView>(model, opened.host.get(), opened.parts->controller,
                                                      std::make_shared<ShellViewUI>());
        // Both plain pointers are taken before the move below empties the local owner.
        opened.documentView = view.get();
        opened.parts->view = view.get();
        opened.view = std::move(view);
        id = AddView(std::move(opened));
    });
    return id;
}

// Stays at 1 if the resolution can't be obtained.
double DisplayResolution() noexcept {
    double resolution = 1;
    ReportingErrors([&] { resolution = AppInfo::ScreenResolution(); });
    return resolution;
}

// Answers true for an unknown view, whereas ViewDrawsPageBoundaries answers false.
bool ViewShowsRulers(ViewId view) noexcept {
    bool show = true;
    ReportingErrors([&] {
        if (const LumDocumentView* v = DocumentViewOf(view)) show = v->HasRulers();
    });
    return show;
}

void SetViewShowsRulers(ViewId view, bool show) noexcept {
    ReportingErrors([&] {
        if (LumDocumentView* v = DocumentViewOf(view)) v->SetHasRulers(show);
    });
}

bool ViewDrawsPageBoundaries(ViewId view) noexcept {
    bool draw = false;
    ReportingErrors([&] {
        if (const LumDocumentView* v = DocumentViewOf(view)) draw = v->DrawsPageBoundaries();
    });
    return draw;
}

void SetViewDrawsPageBoundaries(ViewId view, bool draw) noexcept {
    ReportingErrors([&] {
        if (LumDocumentView* v = DocumentViewOf(view)) v->SetDrawsPageBoundaries(draw);
    });
}

// 1 for enabled, 0 for disabled, and -1 when the question isn't this view's: the view is unknown,
// or KnownToTheView rejects the command.
int ViewCommandEnabled(ViewId view, int command) noexcept {
    int answer = -1;
    ReportingErrors([&] {
        const LumDocumentView* v = DocumentViewOf(view);
        if (v && KnownToTheView(command)) answer = v->IsCommandEnabled(command) ? 1 : 0;
    });
    return answer;
}

// Unlike ViewCommandEnabled, this doesn't consult the command table; the view's DoCommand decides
// whether the command is handled. False also means there is no such document view.
bool RunViewCommand(ViewId view, int command) noexcept {
    LumDocumentView* v = DocumentViewOf(view);
    if (!v) return false;
    // A command that fails was the view's all the same.
    bool handled = true;
    ReportingErrors([&] { handled = v->DoCommand(command); });
    return handled;
}

void CenterSelectionIn(ViewId view, const WinViews::RectD& document) noexcept {
    ReportingErrors([&] {
        if (LumDocumentView* v = DocumentViewOf(view)) v->CenterSelection(CoreRect(document));
    });
}

void ScaleSelectedMapsTo(ViewId view, const WinViews::RectD& document) noexcept {
    ReportingErrors([&] {
        if (LumDocumentView* v = DocumentViewOf(view)) v->ScaleMapsToRect(CoreRect(document));
    });
}

void RunDocumentLayout(ViewId view, WinViews::PointD pageSize) noexcept {
    ReportingErrors([&] {
        if (LumDocumentView* v = DocumentViewOf(view)) v->DocumentLayout(Vector2(pageSize.x, pageSize.y));
    });
}

// The outputs count only when this returns true. The centre is left untouched otherwise, but zoom
// is passed straight to the view.
bool ZoomForActualPixels(ViewId view, double& zoom, WinViews::PointD& centre) noexcept {
    bool found = false;
    ReportingErrors([&] {
        const LumDocumentView* v = DocumentViewOf(view);
        Vector2 point;
        if (v && v->ActualPixelsOfSelection(&zoom, &point)) {
            centre = {point.x, point.y};
            found = true;
        }
    });
    return found;
}

void NudgeSelection(ViewId view, int dx, int dy) noexcept {
    ReportingErrors([&] {
        if (LumDocumentView* v = DocumentViewOf(view)) v->NudgeSelection(dx, dy);
    });
}

// Placing goes through the controller in the parts, not through the view, so it needs an opened
// view that has parts.
void PlaceImage(ViewId view, const std::string& path) noexcept {
    ReportingErrors([&] {
        if (const OpenedView* opened = FindView(view); opened && opened->parts) opened->parts->controller->PlaceImage(UTF8String(path));
    });
}

void PlaceVectorTestItem(ViewId view, const std::string& path) noexcept {
    ReportingErrors([&] {
        if (const OpenedView* opened = FindView(view); opened && opened->parts)
            opened->parts->controller->PlaceVectorTestItem(UTF8String(path));
    });
}

void AddLayerToPlacedImage(ViewId view, const std::string& path) noexcept {
    ReportingErrors([&] {
        const OpenedView* opened = FindView(view);
        if (!opened || !opened->parts) return;
        // Having parts implies having a document view, since OpenDocumentView sets both before
        // registering the view.
        const auto selection = opened->documentView->GetSelection();
        // The layer needs one definite target, so with nothing selected or with several items
        // nothing happens.
        if (selection.size() == 1) opened->parts->controller->AddLayerToPlacedImage(selection.front(), UTF8String(path));
    });
}

void AddTestPageItems(ViewId view) noexcept {
    ReportingErrors([&] {
        if (const OpenedView* opened = FindView(view); opened && opened->parts) opened->parts->controller->AddTestPageItems();
    });
}

MapMenuStates MapMenus(ViewId view) noexcept {
    MapMenuStates states;
    ReportingErrors([&] {
        const LumDocumentView* v = DocumentViewOf(view);
        if (!v) return;
        // The leading colons pick the core's type; the facade has one of the same name, and its
        // four states are copied across below.
        const ::MapMenuStates menus = v->SelectedMapMenus();
        states.quality = menus.GetQualityState();
        states.tissot = menus.GetTissotState();
        states.generalization = menus.GetGeneralizationState();
        states.interruptions = menus.GetInterruptionState();
    });
    return states;
}

// Collects projection names from the selected maps and passes them as one set to the current
// projection menus, which update their check marks from it.
void CheckProjectionItems(ViewId view) noexcept {
    ReportingErrors([&] {
        const LumDocumentView* v = DocumentViewOf(view);
        const auto menus = CurrentProjectionMenus();
        if (!v || !menus) return;
        std::set<UTF8String> names;
        v->SelectedMapMenus().GetProjectionMenuState(names);
        menus->UpdateChecks(ProjectionHierarchy::NameSet(names.begin(), names.end()));
    });
}

void ChooseProjection(ViewId view, int command) noexcept {
    ReportingErrors([&] {
        LumDocumentView* v = DocumentViewOf(view);
        const auto menus = CurrentProjectionMenus();
        // The command must belong to the menus before it can be translated into a projection name;
        // other commands are ignored.
        if (!v || !menus || !menus->OwnsCommand(std::uint32_t(command))) return;
        v->ChooseProjectionFromMenu(menus->GetProjectionName(std::uint32_t(command)), menus->fModifierDown);
    });
}

// Starts a press of the selection tool, and the result tells the caller what may follow: kGrabbed
// a move of the selection, kMissed a rubber band, kToggled neither. An unknown view also gives
// kMissed.
DocumentViewTools::SelectionPress PressSelection(ViewId view, WinViews::PointD document, bool extend) noexcept {
    using DocumentViewTools::SelectionPress;
    SelectionPress press = SelectionPress::kMissed;
    ReportingErrors([&] {
        LumDocumentView* v = DocumentViewOf(view);
        if (!v) return;
        const auto item = v->HitTest(TopGroup(*v), Vector2(document.x, document.y));
        if (item && extend) {
            if (v->IsSelected(item)) v->Deselect(item);
            else v->Select(item);
            press = SelectionPress::kToggled;
        } else if (item) {
            // Pressing an item that is already selected keeps the whole selection, so several
            // items can be dragged together. Only an unselected item replaces it.
            if (!v->IsSelected(item)) {
                v->DeselectAll();
                v->Select(item);
            }
            press = SelectionPress::kGrabbed;
        } else {
            // The order matters: a plain press clears first, so the rubber band starts from an
            // empty base, while an extending press captures the selection as it stands.
            // SelectInRect then works with that base until DropBaseSelection clears it.
            if (!extend) v->DeselectAll();
            v->CapturePreSelection();
        }
    });
    return press;
}

void SelectInRect(ViewId view, const WinViews::RectD& document) noexcept {
    ReportingErrors([&] {
        if (LumDocumentView* v = DocumentViewOf(view)) v->RubberBandSelect(CoreRect(document));
    });
}

void DropBaseSelection(ViewId view) noexcept {
    ReportingErrors([&] {
        if (LumDocumentView* v = DocumentViewOf(view)) v->ClearPreSelection();
    });
}

void MoveSelection(ViewId view, WinViews::PointD offset, bool replacePrevious) noexcept {
    ReportingErrors([&] {
        if (LumDocumentView* v = DocumentViewOf(view)) v->DragSelection(Vector2(offset.x, offset.y), replacePrevious);
    });
}

void EndMoveSelection(ViewId view) noexcept {
    ReportingErrors([&] {
        if (LumDocumentView* v = DocumentViewOf(view)) v->FinishDrag();
    });
}

// Acts on the one shared Notifications instance and so isn't tied to a view; ResumeChangeCounts is
// its counterpart.
void DeferChangeCounts() noexcept {
    ReportingErrors([] { Notifications::Instance().DeferChangeCounts(); });
}

void ResumeChangeCounts() noexcept {
    ReportingErrors([] { Notifications::Instance().ResumeChangeCounts(); });
}

bool HasSelection(ViewId view) noexcept {
    const LumDocumentView* v = DocumentViewOf(view);
    return v && v->SelectionCount() > 0;
}

// Reports a change for each selected item and for items inside a selected group, and returns how
// many there were. After a failure the count covers those reported before it.
int RepaintSelectedItems(ViewId view) noexcept {
    int count = 0;
    ReportingErrors([&] {
        LumDocumentView* v = DocumentViewOf(view);
        if (!v) return;
        auto stack = PageItemIterator::GetTopPageItems(v->GetModel());
        while (const auto object = PageItemIterator::Next(stack)) {
            if (!v->IsSelectedOrInSelected(object)) continue;
            v->ObjectChanged(object);
            ++count;
        }
    });
    return count;
}

std::string DescribeItemAt(ViewId view, WinViews::PointI viewPixel) noexcept {
    std::string text;
    ReportingErrors([&] {
        LumDocumentView* v = DocumentViewOf(view);
        if (!v) return;
        // Hit testing needs document coordinates, but the description below is asked for with the
        // original view pixel and the matrix.
        const Vector2 d = GraphicsMatrix::Transform(Vector2(viewPixel.x, viewPixel.y), v->ViewToDocument());
        const auto item = v->HitTest(TopGroup(*v), d);
        // Where nothing is hit the cast gives null as well, and the text stays empty.
        if (auto* page = dynamic_cast<ILumPageItem*>(item.get()))
            text = page->Description(Vector2(viewPixel.x, viewPixel.y), v->DocumentToView()).s;
    });
    return text;
}

// Paints the requested area into the caller's pixels. An empty area, missing pixels or a view that
// isn't a document view gives false with nothing written. The drawing happens on the pass's own
// surface and is copied out last, so a failure during drawing leaves the caller's pixels alone.
bool PaintDocumentView(ViewId view, const DocumentPaintRequest& request, std::uint32_t* pixels, bool& busy) noexcept {
    busy = false;
    OpenedView* opened = FindView(view);
    const WinViews::RectI& area = request.paint.area;
    if (!opened || !opened->documentView || area.right <= area.left || area.bottom <= area.top || !pixels) return false;
    return ReportingErrors([&] {
        LumDocumentView& v = *opened->documentView;
        DocumentViewParts& parts = *opened->parts;
        PaintPass pass(*opened, request.paint);
        const GraphicsMatrix toView = v.DocumentToView();
        const std::uint32_t wash = WinPixels::TranslucentFillPixel(kHighlightColor, kHighlightOpacity);
        // Built anew in each pass, so items that have finished rendering drop out without being
        // removed one by one.
        decltype(parts.decorators) decorators;
        auto stack = PageItemIterator::GetTopPageItems(opened->model);
        while (const auto object = PageItemIterator::Next(stack)) {
            auto* item = dynamic_cast<ILumPageItem*>(object.get());
            if (!item) continue;
            const Rect2 bounds = item->Bounds();
            const WinViews::RectI b = ViewRectOf(bounds, toView);
            std::shared_ptr<ThreadRenderedObjectDecorators> decorator;
            if (const auto rendered = std::dynamic_pointer_cast<IThreadRenderedObject>(object); rendered && rendered->IsDrawing()) {
                const auto kept = parts.decorators.find(rendered);
                // Reusing the kept decorator carries its state from one pass to the next; a new
                // one is made only for an item that wasn't rendering last time.
                decorator = kept != parts.decorators.end() ? kept->second : std::make_shared<ThreadRenderedObjectDecorators>(rendered);
                // Recorded before the area test, so a rendering item outside the painted area
                // still counts for busy and for BusyDecorationAreas.
                decorators[rendered] = decorator;
                decorator->Update(false);
            }
            if (Meets(bounds, toView, area)) {
                if (decorator) {
                    // Drawn before the item, so whatever the item has already rendered can cover
                    // the outline.
                    PassPixels(pass.BeginPixels()).Outline(Shifted(b, area), Opaque(kBusyOutline));
                    pass.EndPixels();
                }
                pass.DrawItem(object);
                if (decorator) {
                    // The inner scope ends the canvas, and with it the pixel access, before the
                    // highlight opens the pixels again.
                    PassBusyCanvas canvas(pass);
                    decorator->DrawBusy(canvas, b.left - area.left, b.top - area.top, request.spinFrame);
                }
            }
            // Tested against the drawn rectangle, which may differ from the bounds, so this
            // doesn't depend on the test above. The marks themselves follow the bounds.
            if (request.highlight && v.IsSelectedOrInSelected(object) && Meets(item->DrawRect(), toView, area)) {
                PassPixels marks(pass.BeginPixels());
                marks.Outline(Shifted(b, area), Opaque(0));
                marks.Wash(Shifted(b, area), wash);
                pass.EndPixels();
            }
        }
        // A separate step after all items, so that no item painted later covers a selection
        // outline. It looks at direct members of the top group only and runs whether or not
        // highlighting was requested.
        if (const auto top = TopGroup(v)) {
            PassPixels outlines(pass.BeginPixels());
            for (const auto& member : top->GetChildren()) {
                if (!v.IsSelected(member)) continue;
                auto* item = dynamic_cast<ILumPageItem*>(member.get());
                if (!item) {
                    // A selected member that isn't a page item has no rectangle to outline; it is
                    // reported and the rest still get theirs.
                    ReportAssertion("item");
                    continue;
                }
                const Rect2 drawn = item->DrawRect();
                if (Meets(drawn, toView, area)) outlines.Outline(Shifted(ViewRectOf(drawn, toView), area), Opaque(kSelectedOutline));
            }
            pass.EndPixels();
        }
        // Replaced only once drawing has succeeded; a pass that fails earlier keeps the previous
        // decorations.
        parts.decorators = std::move(decorators);
        busy = !parts.decorators.empty();
        pass.CopyOut(pixels);
    });
}

// Covers the items found rendering by the last completed pass, in client pixels. An entry that
// can't be resolved to a page item contributes an empty rectangle.
std::vector<WinViews::RectI> BusyDecorationAreas(ViewId view) noexcept {
    std::vector<WinViews::RectI> areas;
    ReportingErrors([&] {
        OpenedView* opened = FindView(view);
        if (!opened || !opened->parts || !opened->documentView) return;
        std::int32_t x = 0, y = 0;
        // The offset and the item bounds are read at each call, so the areas follow scrolling and
        // zooming done since that pass.
        opened->host->GetScrollOffset(x, y);
        for (const auto& entry : opened->parts->decorators) areas.push_back(BusyAreaOf(*opened->documentView, {x, y}, entry.first));
    });
    return areas;
}

}  // namespace ShellFacade
