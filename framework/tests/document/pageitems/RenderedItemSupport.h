#pragma once
// What the tests of the thread-rendered items share: an item in a model's tree, waiting for its
// job to end, holding the render mutex to keep a job waiting, and reading back layer pixels.

#include "PageItemTestSupport.h"

#include "framework/tests/support/document/RenderedItems.h"

#include "document/pageitems/ThreadRenderedImageItem.h"
#include "document/threadrendered/RenderMutex.h"

#include "tiles/mipmap/TiledMipMappedImage.h"

#include "runtime/errors/ErrorMessages.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace DocumentTest {

// A model with a root, whose error queue is drained before and after each test; items are made
// through the factory and hung under the root.
class RenderedItemFixture : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        Errors();
    }
    void TearDown() override { Errors(); }

    template <class T>
    std::shared_ptr<T> NewItem(bool inTree = true) {
        auto item = ModelObjectFactory::Construct<T>(model, T::kTypeName);
        if (inTree) Commit([&] { item->SetOwner(root); });
        return item;
    }

    // Polls until the item's job has ended; fails the test after a minute.
    static void WaitUntilDrawn(ThreadRenderedImageItem& item) {
        if (!RenderedItems::DrawnWithin(item, std::chrono::minutes(1))) ADD_FAILURE() << "the item's job did not end";
    }

    // The texts queued by threads since the last call.
    static std::vector<std::string> Errors() {
        std::vector<std::string> texts;
        UTF8String text;
        while (ErrorMessages::Pop(text)) texts.push_back(text.s);
        return texts;
    }
};

// Holds the render mutex while alive, so that render and loader threads wait for it.
class HeldRenderMutex {
public:
    HeldRenderMutex() { RenderMutex::Get().TryWait(-1); }
    ~HeldRenderMutex() { Release(); }
    void Release() {
        if (fHeld) RenderMutex::Get().Release();
        fHeld = false;
    }

private:
    bool fHeld = true;
};

// One pixel of level 0 as 8-bit RGBA (premultiplied).
inline std::array<std::uint8_t, 4> PixelOf(ITiledMipMappedImage& image, std::uint32_t x, std::uint32_t y) {
    std::array<std::uint8_t, 4> rgba{};
    image.GetRectRGBA8(0, x, y, 1, 1, rgba.data(), 4);
    return rgba;
}

// The first entry's image of the item's churn, or null.
inline std::shared_ptr<ITiledMipMappedImage> LayerImage(ThreadRenderedImageItem& item, std::size_t index = 0) {
    const std::shared_ptr<Churn> churn = item.GetChurn();
    if (!churn || churn->Entries().size() <= index || !churn->Entries()[index].raster) return nullptr;
    return churn->Entries()[index].raster->GetImage();
}

}  // namespace DocumentTest
