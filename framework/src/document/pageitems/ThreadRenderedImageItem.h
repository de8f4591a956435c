#pragma once
// ThreadRenderedImageItem: a page item whose picture is made off the UI thread into the layers
// of its churn (maps, placed images, text labels, vector art). It owns the current churn and starts
// it only while the item is in a document (has an owner): attaching a churn to an item with an
// owner polls it (which starts its job, or draws at once for text); detaching aborts a churn
// that was started. Leaving or entering the tree detaches and attaches again.
//
// While its churn's job runs the item is registered with the thread-rendered object manager
// (ThreadRenderedObject.h), whose timer lets it publish its changed tiles to the model's views;
// it leaves the manager when the job has ended (at the next PublishChanges) or the churn is
// detached. Attaching a churn has the model's views release their draw caches of the item.
//
// BoxedRenderedItem adds the placement these items share: an origin (the corner with the
// smaller x and y, in points), a width and a height, stored as
//   version (0x3000000 unless the class says otherwise), origin (Vector2), width, height
//   (doubles), has-churn (char 1 or 0), [the churn's stored form]
// Another version raises the unexpected-version error and changes nothing.

#include "document/churn/Churn.h"
#include "document/model/ModelSnapshots.h"
#include "document/pageitems/LumPageItem.h"
#include "document/threadrendered/ThreadRenderedObject.h"

#include "numerics/geometry/Vector2.h"
#include "runtime/threads/Cancellation.h"

#include <memory>

class ThreadRenderedImageItem : public LumPageItem, public IThreadRenderedObject {
public:
    // The current churn is released without being aborted: a churn whose last holder goes stops
    // and joins its own job.
    ~ThreadRenderedImageItem() override;

    // Nothing when `churn` is the current one (or both are empty); else detaches the current
    // churn and attaches `churn` (may be empty).
    void SetChurn(std::shared_ptr<Churn> churn);
    std::shared_ptr<Churn> GetChurn() const { return fChurn; }

    void OwnerChanged(const std::shared_ptr<ModelObject>& newOwner) override;

    // False without a churn; else the churn's Update: whether a job still runs.
    bool IsDrawing() override;
    // The churn's CancelRendering (the job stopped, the churn stopped); nothing without a churn.
    void CancelDrawing() override;
    // The churn's stopped flag; false without a churn.
    bool IsDrawingStopped() const override;
    // Hands the model's views, by view number, the tiles changed since the last call per layer
    // with an image; then Update, and when the job has ended leaves the manager and tells the
    // model's object observers and then its views that the item changed. Needs a churn.
    void PublishChanges() override;
    // The fraction of the current drawing done, 0 to 1, written by the churn's job.
    ProgressFraction& Progress() noexcept { return fProgress; }
    // Whether the item is registered with the manager as drawing.
    bool IsRegisteredAsDrawing() const noexcept { return fDrawing; }

    // Inside Bounds, edges included, corners in either order; NaN never hits.
    bool HitTest(Vector2 point) override;
    // The views draw the layers from their caches; nothing is drawn here.
    void Draw(const DrawContext&) override {}
    // Every layer with an image, last entry first: Bounds, the image's level 0, the recorded
    // drawing (may be empty).
    void RenderImage(LayerSink& sink) override;
    // Per layer, last entry first: "Layer: " and its name; with an image "W x H pixels, B bit
    // RGB|Grayscale, " and its resolution (level-0 width / Bounds width, in the user's unit);
    // with a recorded drawing "Contains vector data"; each on its own line, then an empty line.
    // Empty without layers.
    UTF8String Description(Vector2 point, const GraphicsMatrix& viewMatrix) override;
    // The layers' level-0 width / Bounds width, last entry first; true when at least one layer
    // has an image and all agree (out keeps the first value), false otherwise.
    bool GetResolution(double& pixelsPerPoint) override;

private:
    void Attach(std::shared_ptr<Churn> churn);
    void Detach();

    std::shared_ptr<IThreadRenderedObject> AsRendered();

    bool fHasOwner = false;
    bool fChurnStarted = false;
    bool fDrawing = false;
    std::shared_ptr<Churn> fChurn;
};

class BoxedRenderedItem : public ThreadRenderedImageItem {
public:
    Vector2 Origin() const noexcept { return fOrigin; }
    double Width() const noexcept { return fWidth; }
    double Height() const noexcept { return fHeight; }

    // Origin to origin + (width, height).
    Rect2 Bounds() override;
    Rect2 DrawRect() override { return Bounds(); }
    // Records the change, then moves the origin.
    void Translate(Vector2 offset) override;

    void Write(PersistOStream& stream) override;
    // Reads the box and, when the flag is set, the churn (ReadChurn), then attaches it; without
    // a stored churn the item keeps none. A failed read changes nothing.
    void Read(PersistIStream& stream) override;

    // The current churn, the origin and the size, shared: undo puts back the very churn.
    std::shared_ptr<IModelObjectContentSnapshot> TakeContentSnapshot() override;
    void RestoreContentSnapshot(const std::shared_ptr<IModelObjectContentSnapshot>& snapshot) override;

protected:
    BoxedRenderedItem(Vector2 origin, double width, double height) : fOrigin(origin), fWidth(width), fHeight(height) {}

    // The version word of the stored form.
    virtual PersistObjectVersion StoredVersion() const { return kPersistVersion; }
    // Whether `churn` is of the item's own kind (written with it; others are not).
    virtual bool IsOwnChurn(const Churn& churn) const = 0;
    virtual std::shared_ptr<Churn> ReadChurn(PersistIStream& stream) = 0;

    // Without recording; the callers record first.
    void SetBox(Vector2 origin, double width, double height) noexcept {
        fOrigin = origin;
        fWidth = width;
        fHeight = height;
    }

private:
    Vector2 fOrigin;
    double fWidth;
    double fHeight;
};
