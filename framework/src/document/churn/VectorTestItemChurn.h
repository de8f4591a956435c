#pragma once
// The churn of a vector-art item: the art (a recording and the rectangle it covers) and one
// entry, "layer", whose picture a renderer thread draws at one pixel per unit of the rectangle.
// The renderer waits for the render mutex, creates the image and publishes it at once, then
// rasterises the art into it while a changes-visible context shows it growing; Update takes the
// published entry over, once more after the renderer's end, so that its last publication (the
// recorded drawing) is never lost with it. A renderer that ends cancelled or failed stops the
// churn; Abort drops its partial picture and leaves the flag, so a later Poll draws again.
//
// Stored form: the base, version 0x3000000 (the churn's), version 0x3000000 (the art's), the
// rectangle (Rect2), the recording (DisplayList::Save). The pixel size is not stored: reading
// takes it from the rectangle (halves to even), refusing a rectangle larger than a document
// (RecordedArt::PixelsForPoints). A stored churn without entries gets its "layer" entry; one
// with more keeps them but draws into the first.

#include "document/churn/Churn.h"

#include "graphics/displaylist/DisplayList.h"

#include "numerics/geometry/Rect2.h"

#include <cstdint>
#include <memory>

struct VectorArtSpec {
    // The art's rectangle in the recording's coordinates: the first corner maps to the image's
    // first pixel, the second to the opposite corner.
    Rect2 bounds;
    std::int32_t pixelWidth = 0;
    std::int32_t pixelHeight = 0;
    std::shared_ptr<DisplayList> displayList;
};

class VectorTestItemRenderer;

class VectorTestItemChurn final : public Churn {
public:
    static constexpr const char* kEntryName = "layer";

    // A first churn (change count 0) over `spec`.
    explicit VectorTestItemChurn(VectorArtSpec spec);
    // Reads the stored form; errors as the stream's and the display list's, and the size refusal.
    explicit VectorTestItemChurn(PersistIStream& stream);
    // Cancels and joins a running renderer first.
    ~VectorTestItemChurn() override;

    const VectorArtSpec& Spec() const noexcept { return fSpec; }

    // Starts a renderer when the entry has no picture and the churn is not stopped.
    void Poll() override;
    void AbortRendering() override;
    bool Update() override;
    void CancelRendering() override;
    void Write(PersistOStream& stream) override;
    // Update; then whether the entry has its picture and no renderer is held.
    bool IsEntryComplete(std::size_t index) override;

private:
    // Cancels, joins and releases the renderer; false without one.
    bool StopRenderer();

    VectorArtSpec fSpec;
    std::shared_ptr<VectorTestItemRenderer> fRenderer;
};
