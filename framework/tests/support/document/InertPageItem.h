#pragma once
// A page item that draws nothing, for the tests, benchmarks and fuzz targets that need an item
// only for what it stores or hands over: a subclass gives its bounds and its stored form, and
// overrides whatever else it does.

#include "document/pageitems/LumPageItem.h"

class InertPageItem : public LumPageItem {
public:
    Rect2 DrawRect() override { return Bounds(); }
    bool HitTest(Vector2) override { return false; }
    void Translate(Vector2) override {}
    void Draw(const DrawContext&) override {}
    void RenderImage(LayerSink&) override {}
    bool GetResolution(double&) override { return false; }
};
