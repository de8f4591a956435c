#pragma once
// What the page-item tests share: stored forms written field by field from the layouts, a page
// item whose answers a test sets, and a model with a root to hang items from.

#include "../DocumentTestSupport.h"

#include "document/pageitems/LumPageItem.h"

#include "numerics/geometry/PersistGeometry.h"

#include "ExceptionText.h"
#include "StreamFixture.h"

#include <optional>

namespace DocumentTest {

class PageItemBytes : public StreamFixture<PageItemBytes> {
public:
    using StreamFixture::StreamFixture;
    PageItemBytes& Point(double x, double y) { return Tag(19).Raw(x).Raw(y); }
    PageItemBytes& Rect(double x0, double y0, double x1, double y1) { return Tag(20).Raw(x0).Raw(y0).Raw(x1).Raw(y1); }
    // The header of a stored vector: tag 1, version, element tag, uint64 count, elements-tagged.
    PageItemBytes& VectorHeader(std::uint16_t elementTag, std::uint64_t count, bool tagged = true) {
        return Tag(1).Version().Tag(elementTag).Raw(count).U8(tagged ? 1 : 0);
    }
};

inline PersistMemIOBuffer Buffer(const std::vector<std::uint8_t>& bytes) {
    return PersistMemIOBuffer(bytes.data(), bytes.data() + bytes.size());
}

// The bytes an object's Write produces in a typed memory stream.
inline std::vector<std::uint8_t> Written(ModelObject& object) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream stream(buffer);
        object.Write(stream);
    }
    return buffer.fBytes;
}

// Reads `bytes` into `object`; the error text, or "no error".
inline std::string ReadInto(ModelObject& object, const std::vector<std::uint8_t>& bytes) {
    const PersistMemIOBuffer buffer = Buffer(bytes);
    PersistMemIStream stream(buffer);
    return TextOf([&] { object.Read(stream); });
}

// A page item with the bounds, hit answer and resolution a test gives it; its stored form is its
// version and bounds. Moving it moves its bounds.
class FakeItem : public LumPageItem {
public:
    Rect2 bounds{0, 0, 0, 0};
    bool hit = false;
    std::optional<double> resolution;
    int hitTests = 0;

    void Write(PersistOStream& stream) override {
        stream.WriteVersion(kPersistVersion);
        WriteRect2(stream, bounds);
    }
    void Read(PersistIStream& stream) override {
        stream.ReadVersion();
        ReadRect2(stream, bounds);
    }
    Rect2 Bounds() override { return bounds; }
    Rect2 DrawRect() override { return {bounds.x0 - 1, bounds.y0 - 1, bounds.x1 + 1, bounds.y1 + 1}; }
    bool HitTest(Vector2) override {
        ++hitTests;
        return hit;
    }
    void Translate(Vector2 offset) override {
        MarkChanged();
        bounds = {bounds.x0 + offset.x, bounds.y0 + offset.y, bounds.x1 + offset.x, bounds.y1 + offset.y};
    }
    void Draw(const DrawContext&) override {}
    void RenderImage(LayerSink&) override {}
    bool GetResolution(double& value) override {
        if (resolution) value = *resolution;
        return resolution.has_value();
    }
};

}  // namespace DocumentTest
