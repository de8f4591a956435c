#pragma once
// VectorTestItem (type name "VectorTestItem"): vector art on the page, a recording and the
// rectangle it covers, rasterised by its churn's renderer thread at one pixel per unit of the
// rectangle (VectorTestItemChurn.h). New items sit at (10, 10), 60 x 60, without art.
// Stored form: BoxedRenderedItem's, with a VectorTestItemChurn.

#include "document/churn/VectorTestItemChurn.h"
#include "document/pageitems/ThreadRenderedImageItem.h"

#include <functional>

class VectorTestItem final : public BoxedRenderedItem {
public:
    static constexpr const char* kTypeName = "VectorTestItem";

    VectorTestItem() : BoxedRenderedItem(Vector2(10, 10), 60, 60) {}

    // New art: the size becomes |x0 - x1| by |y0 - y1| (the origin stays), the image that many
    // pixels (halves to even) and a new churn draws it. `resolution` (dots per inch) does not
    // change the image. A rectangle not finite or larger than a document
    // (RecordedArt::PixelsForPoints) is refused before anything changes.
    void SetSource(std::shared_ptr<DisplayList> displayList, const Rect2& bounds, double resolution);
    // Reads an art file (AIParser.h), asks the rasterisation question when one is installed, and
    // gives the drawing and bounding box to SetSource at the answer (300 dots per inch without
    // one). The parser's errors pass through and leave the item as it was.
    void LoadArtFile(const UTF8String& path);

    // The question the user is asked after an art file is read: its answer in dots per inch.
    // The UI model installs the dialog; an empty function removes it. Asked on the caller's thread.
    using ResolutionQuestion = std::function<double(double suggested)>;
    static void SetResolutionQuestion(ResolutionQuestion question);
    // The current churn when it is a vector churn, else empty.
    std::shared_ptr<VectorTestItemChurn> GetVectorChurn() const;

    UTF8String Description(Vector2, const GraphicsMatrix&) override { return UTF8String(); }

protected:
    bool IsOwnChurn(const Churn& churn) const override;
    std::shared_ptr<Churn> ReadChurn(PersistIStream& stream) override;
};
