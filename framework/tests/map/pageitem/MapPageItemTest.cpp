// The map page item with its churn and renderer, the layer routines scripted: layers drawn raster,
// vector, computed (the raster one under the render mutex) and published one by one; a change
// redraws only the layers it affects; cancelling while waiting or mid-layer; failures; warnings;
// the stored form with the stopped flag, embedded images and inhibited redrawing; undo; the
// attributes; page positions of geographic points; publication to the views through the
// manager's timer.

#include "framework/tests/support/map/MapTestSupport.h"
#include "framework/tests/support/map/FakeLayers.h"

#include "framework/tests/support/document/RenderedItems.h"

#include "map/pageitem/MapPageItem.h"

#include "map/computed/ComputedLayer.h"
#include "evaluation/full/IFullProjection.h"

#include "document/file/LumDocumentUtils.h"
#include "document/model/Model.h"
#include "document/model/ModelObjectFactory.h"
#include "document/threadrendered/RenderMutex.h"
#include "document/threadrendered/ThreadRenderedMessageWindow.h"
#include "document/undo/ModelTransactionManager.h"
#include "document/views/ModelViews.h"

#include "core/tests/support/BoxRecorder.h"

#include "graphics/linestyles/LineStyles.h"
#include "numerics/graticule/Graticule.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/math/Constants.h"
#include "runtime/persist/PersistMemStream.h"
#include "tiles/mipmap/TiledMipMappedImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using MapPageItemTest::InstalledFakeLayers;
using Descriptor = MapPageItemChurnDescriptor::Class;
using Log = std::vector<std::string>;

constexpr unsigned kComputed = 0, kVector = 1, kRaster = 2;

Descriptor SmallMap() {
    Descriptor map = MapTest::Built("Mercator", 1, 1);
    map.fKind = MapPageItemChurnDescriptor::kRasterDatabases;
    return map;
}

std::array<std::uint8_t, 4> Pixel(const ChurnEntry& entry, std::uint32_t x, std::uint32_t y) {
    std::array<std::uint8_t, 4> rgba{};
    entry.raster->GetImage()->GetRectRGBA8(0, x, y, 1, 1, rgba.data(), 4);
    return rgba;
}

std::vector<std::string> QueuedErrors() {
    std::vector<std::string> texts;
    UTF8String text;
    while (ErrorMessages::Pop(text)) texts.push_back(text.s);
    return texts;
}

// Whether a thread other than the caller can take the render mutex now.
bool RenderMutexIsFree() {
    bool taken = false;
    std::thread([&] {
        taken = RenderMutex::Get().TryWait(0);
        if (taken) RenderMutex::Get().Release();
    }).join();
    return taken;
}

class MapItem : public testing::Test {
protected:
    void SetUp() override {
        QueuedErrors();
        model = LumDocumentUtils::NewDocument({});
        top = LumDocumentUtils::GetTopGroup(model);
    }
    void TearDown() override {
        // Stops any renderer while the fakes are still installed.
        if (item) Commit([&] { item->SetOwner(nullptr); });
        item.reset();
        QueuedErrors();
    }

    void Commit(const std::function<void()>& changes) {
        ModelTransaction transaction(model);
        changes();
        transaction.Commit();
    }

    std::shared_ptr<MapPageItem> NewItem() {
        return ModelObjectFactory::Construct<MapPageItem>(model, MapPageItem::kTypeName);
    }

    // A map in the document over `map`; its renderer starts at once.
    void AddMap(const Descriptor& map) {
        item = NewItem();
        Commit([&] {
            item->SetOwner(top);
            item->Initialize(map);
        });
    }

    static void WaitUntilDrawn(MapPageItem& map) {
        if (!RenderedItems::DrawnWithin(map, std::chrono::minutes(1))) ADD_FAILURE() << "the map's renderer did not end";
    }

    const std::vector<ChurnEntry>& Entries() const { return item->GetMapChurn()->Entries(); }
    std::string Images() const {
        std::string text;
        for (const ChurnEntry& entry : Entries()) text += entry.HasImage() ? "I" : "-";
        return text;
    }

    InstalledFakeLayers layers;
    std::shared_ptr<Model> model;
    std::shared_ptr<ModelObject> top;
    std::shared_ptr<MapPageItem> item;
};

TEST_F(MapItem, LayersAreDrawnRasterVectorComputedAndEachIsPublishedAsItIsMade) {
    layers->gated = {"vector"};
    AddMap(SmallMap());
    ASSERT_TRUE(layers->WaitUntilWaiting("vector"));
    // The vector layer's routine is still at work: the raster image is already the churn's.
    EXPECT_TRUE(item->IsDrawing());
    EXPECT_EQ(Images(), "--I");
    EXPECT_TRUE(ThreadRenderedObjectManager::Instance().Contains(item));
    layers->Open("vector");
    WaitUntilDrawn(*item);

    EXPECT_EQ(layers->Log(), (Log{"raster", "vector", "computed"}));
    EXPECT_EQ(Images(), "III");
    EXPECT_FALSE(item->IsDrawingStopped());
    const Descriptor& map = *item->GetDescriptor();
    for (const ChurnEntry& entry : Entries()) {
        EXPECT_EQ(entry.raster->GetImage()->GetLevelPixelsWide(0), map.fRangeWidth) << entry.name.s;
        EXPECT_EQ(entry.raster->GetImage()->GetLevelPixelsHigh(0), map.fRangeHeight) << entry.name.s;
    }
    EXPECT_FALSE(Entries()[kRaster].vector);
    EXPECT_TRUE(Entries()[kVector].vector && Entries()[kComputed].vector);
    // Each layer shows its own picture: the raster colour everywhere, the vector band on the left
    // quarter, the computed band on the right quarter, transparent elsewhere.
    const std::uint32_t w = map.fRangeWidth, y = map.fRangeHeight / 2;
    EXPECT_EQ(Pixel(Entries()[kRaster], w / 2, y), (std::array<std::uint8_t, 4>{40, 90, 160, 255}));
    EXPECT_EQ(Pixel(Entries()[kVector], w / 8, y)[3], 255);
    EXPECT_GT(Pixel(Entries()[kVector], w / 8, y)[1], 100);
    EXPECT_EQ(Pixel(Entries()[kVector], w / 2, y)[3], 0);
    EXPECT_EQ(Pixel(Entries()[kComputed], w * 7 / 8, y)[3], 255);
    EXPECT_GT(Pixel(Entries()[kComputed], w * 7 / 8, y)[0], 150);
    EXPECT_EQ(Pixel(Entries()[kComputed], w / 2, y)[3], 0);
    // The item's size is the images' at its resolution.
    EXPECT_DOUBLE_EQ(item->Width(), map.fRangeWidth / map.fResolution);
    EXPECT_DOUBLE_EQ(item->Height(), map.fRangeHeight / map.fResolution);
    EXPECT_TRUE(RenderMutexIsFree());
}

struct ChangeCase {
    std::string name;
    std::function<MapAttribute::Values(const Descriptor&)> values;
    Log drawn;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class MapItemChange : public MapItem, public testing::WithParamInterface<ChangeCase> {};

TEST_P(MapItemChange, OnlyTheLayersTheChangeAffectsAreDrawnAgain) {
    const ChangeCase& c = GetParam();
    AddMap(SmallMap());
    WaitUntilDrawn(*item);
    const auto before = item->GetMapChurn();
    const auto old = Entries();
    layers->ClearLog();

    Commit([&] { item->SetAttributes(c.values(*item->GetDescriptor())); });
    WaitUntilDrawn(*item);
    EXPECT_EQ(layers->Log(), c.drawn);
    EXPECT_NE(item->GetMapChurn(), before);
    EXPECT_EQ(item->GetMapChurn()->ChangeCount(), before->ChangeCount() + 1);
    EXPECT_EQ(Images(), "III");
    // A kept layer is the very image drawn before.
    for (unsigned i = 0; i < 3; ++i) {
        const bool redrawn = std::find(c.drawn.begin(), c.drawn.end(), Entries()[i].name.s) != c.drawn.end();
        EXPECT_EQ(Entries()[i].raster == old[i].raster, !redrawn) << Entries()[i].name.s;
    }
}

std::shared_ptr<const LineStyles> Restyled(const Descriptor& map, const char* path) {
    auto styles = map.fLineStyles->Clone();
    LineStyle style;
    style.SetWidth(4);
    styles->Set(Path::Intern(UTF8String(path)), style);
    return styles;
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, MapItemChange,
    testing::Values(
        ChangeCase{"SameValue", [](const Descriptor&) { return MapAttribute::Values{{MapAttribute::kTissotNetwork, std::uint16_t{0}}}; }, {}},
        ChangeCase{"Graticule",
                   [](const Descriptor&) {
                       return MapAttribute::Values{{MapAttribute::kGraticule, std::shared_ptr<const Graticule::Class>(Graticule::Create(15, 15))}};
                   },
                   {"computed"}},
        ChangeCase{"TissotNetwork", [](const Descriptor&) { return MapAttribute::Values{{MapAttribute::kTissotNetwork, std::uint16_t{1}}}; }, {"computed"}},
        ChangeCase{"RenderQuality", [](const Descriptor&) { return MapAttribute::Values{{MapAttribute::kRenderQuality, std::uint16_t{0}}}; }, {"raster"}},
        ChangeCase{"GeneralizationLevel", [](const Descriptor&) { return MapAttribute::Values{{MapAttribute::kGeneralizationLevel, 4.0}}; }, {"vector"}},
        ChangeCase{"RiverStyle",
                   [](const Descriptor& d) { return MapAttribute::Values{{MapAttribute::kLineStyles, Restyled(d, "Coverage/Drainage/River")}}; },
                   {"vector"}},
        ChangeCase{"CityStyle",
                   [](const Descriptor& d) { return MapAttribute::Values{{MapAttribute::kLineStyles, Restyled(d, "Coverage/City")}}; },
                   {"vector", "computed"}},
        ChangeCase{"Centre",
                   [](const Descriptor& d) {
                       ProjectionCenter centre = d.fCenter;
                       centre.SetLatLon(centre.GetLatitude(), centre.GetLongitude() + 0.5);
                       return MapAttribute::Values{{MapAttribute::kCenter, centre}};
                   },
                   {"raster", "vector", "computed"}}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

TEST_F(MapItem, AChangeWhileTheRendererRunsTakesOverNoLayer) {
    layers->gated = {"computed"};
    AddMap(SmallMap());
    ASSERT_TRUE(layers->WaitUntilWaiting("computed"));
    layers->ClearLog();
    layers->gated.clear();
    // Only the computed layer is affected, but the others are not final while a renderer runs.
    Commit([&] { item->SetAttributes({{MapAttribute::kTissotNetwork, std::uint16_t{1}}}); });
    WaitUntilDrawn(*item);
    EXPECT_EQ(layers->Log(), (Log{"raster", "vector", "computed"}));
    EXPECT_EQ(Images(), "III");
}

TEST_F(MapItem, ValuesThatChangeNothingMakeNoChurnAndNoUndoStep) {
    AddMap(SmallMap());
    WaitUntilDrawn(*item);
    const auto churn = item->GetMapChurn();
    const std::size_t steps = model->GetTransactionManager().UndoCount();
    // Read-only ids apply nothing.
    item->SetAttributes({{MapAttribute::kSemiMajorAxis, 1.0}, {MapAttribute::kImageOrigin, Vector2(1, 2)}});
    EXPECT_EQ(item->GetMapChurn(), churn);
    EXPECT_EQ(model->GetTransactionManager().UndoCount(), steps);
    // A value of the wrong type fails before anything is installed.
    EXPECT_ANY_THROW(item->SetAttributes({{MapAttribute::kTissotNetwork, 1.5}}));
    EXPECT_EQ(item->GetMapChurn(), churn);
}

// The render mutex covers the raster routine only: a map's vector and computed layers draw while
// another map's raster layer does, which is what keeps the pool busy across an animation's frames.
TEST_F(MapItem, TheRenderMutexIsFreeWhileTheDrawnLayersAreMadeSoAnotherMapsRasterLayerDraws) {
    layers->gated = {"computed"};
    AddMap(SmallMap());
    ASSERT_TRUE(layers->WaitUntilWaiting("computed"));
    EXPECT_TRUE(RenderMutexIsFree());

    const auto second = NewItem();
    Commit([&] {
        second->SetOwner(top);
        second->Initialize(SmallMap());
    });
    const auto rasters = [&] {
        const Log log = layers->Log();
        return std::count(log.begin(), log.end(), "raster");
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (rasters() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The first map is still held at its computed layer.
    EXPECT_EQ(rasters(), 2);
    EXPECT_TRUE(item->IsDrawing());

    layers->Open("computed");
    WaitUntilDrawn(*item);
    WaitUntilDrawn(*second);
    EXPECT_EQ(Images(), "III");
    for (const ChurnEntry& entry : second->GetMapChurn()->Entries()) EXPECT_TRUE(entry.HasImage()) << entry.name.s;
    EXPECT_EQ(Pixel(second->GetMapChurn()->Entries()[kRaster], 1, 1), (std::array<std::uint8_t, 4>{40, 90, 160, 255}));
    Commit([&] { second->SetOwner(nullptr); });
    EXPECT_TRUE(RenderMutexIsFree());
}

// The fakes, but the map's own computed layer, which switches the range test of the projection it
// draws through; the projections it drew through are noted.
class OwnComputedLayer final : public MapLayerRoutines::IRoutines {
public:
    explicit OwnComputedLayer(MapPageItemTest::FakeLayers& fakes) : fFakes(fakes) {}
    void RenderRasterDatabases(unsigned index, const Descriptor& map, Render::SetRasterImageFunctor& setter) override {
        fFakes.RenderRasterDatabases(index, map, setter);
    }
    void DrawDistortionLayer(unsigned index, const Descriptor& map, Render::SetRasterImageFunctor& setter) override {
        fFakes.DrawDistortionLayer(index, map, setter);
    }
    std::shared_ptr<AnchoredDisplayList> DrawVectorLayer(MapLayerRoutines::Warnings& warnings, const Descriptor& map) override {
        return fFakes.DrawVectorLayer(warnings, map);
    }
    std::shared_ptr<AnchoredDisplayList> DrawComputedLayer(const Descriptor& map) override {
        {
            const std::lock_guard<std::mutex> hold(fLock);
            fSeen.push_back(map.fFullProjection.get());
        }
        return Render::DrawComputedLayer(map);
    }
    std::vector<const IFullProjection*> Seen() {
        const std::lock_guard<std::mutex> hold(fLock);
        return fSeen;
    }

private:
    MapPageItemTest::FakeLayers& fFakes;
    std::mutex fLock;
    std::vector<const IFullProjection*> fSeen;
};

// Two maps over one record (a paste, a blend's end, an animation's frame) share its projections;
// their renderers draw at once, each switching range tests on the thread it runs on, while the
// UI thread projects through the record.
TEST_F(MapItem, MapsSharingARecordDrawThroughProjectionsOfTheirOwn) {
    const auto routines = std::make_shared<OwnComputedLayer>(*layers);
    const auto previous = MapLayerRoutines::Install(routines);
    const Descriptor shared = SmallMap();
    AddMap(shared);
    const auto second = NewItem();
    Commit([&] {
        second->SetOwner(top);
        second->Initialize(shared);
    });
    const Spherical inside(0.3, 0.5, 0);
    while (item->IsDrawing() || second->IsDrawing()) {
        Vector2 page;
        EXPECT_TRUE(item->GeographicToPage(inside, page));
        EXPECT_TRUE(second->GeographicToPage(inside, page));
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    WaitUntilDrawn(*item);
    WaitUntilDrawn(*second);
    EXPECT_EQ(Images(), "III");
    const std::vector<const IFullProjection*> seen = routines->Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0], seen[1]);
    for (const IFullProjection* projection : seen) EXPECT_NE(projection, shared.fFullProjection.get());
    EXPECT_FALSE(shared.fFullProjection->GetRangeTest()) << "the record's projection was left switched";
    Commit([&] { second->SetOwner(nullptr); });
    Commit([&] { item->SetOwner(nullptr); });
    MapLayerRoutines::Install(previous);
}

TEST_F(MapItem, ARedrawOfTheVectorLayerAloneLeavesTheRenderMutexFree) {
    AddMap(SmallMap());
    WaitUntilDrawn(*item);
    layers->ClearLog();
    layers->gated = {"vector"};
    Commit([&] { item->SetAttributes({{MapAttribute::kGeneralizationLevel, 4.0}}); });
    ASSERT_TRUE(layers->WaitUntilWaiting("vector"));
    EXPECT_TRUE(RenderMutexIsFree());
    layers->Open("vector");
    WaitUntilDrawn(*item);
    EXPECT_EQ(layers->Log(), (Log{"vector"}));
}

TEST_F(MapItem, CancelWhileWaitingForTheRenderMutexLeavesTheMutexWithItsOwner) {
    ASSERT_TRUE(RenderMutex::Get().TryWait(-1));
    AddMap(SmallMap());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(item->IsDrawing());
    item->CancelDrawing();
    EXPECT_TRUE(item->IsDrawingStopped());
    EXPECT_FALSE(item->IsDrawing());
    EXPECT_TRUE(RenderMutex::Get().IsOwned());
    EXPECT_TRUE(RenderMutex::Get().Release());
    EXPECT_FALSE(RenderMutex::Get().IsOwned());
    EXPECT_TRUE(RenderMutexIsFree());
    EXPECT_TRUE(layers->Log().empty());
    EXPECT_EQ(Images(), "---");
}

TEST_F(MapItem, CancelMidLayerKeepsFinishedLayersAndNothingHalfDrawn) {
    layers->gated = {"vector"};
    AddMap(SmallMap());
    ASSERT_TRUE(layers->WaitUntilWaiting("vector"));
    item->CancelDrawing();
    EXPECT_TRUE(item->IsDrawingStopped());
    EXPECT_EQ(layers->Log(), (Log{"raster", "vector"}));
    EXPECT_EQ(Images(), "--I");
    EXPECT_FALSE(Entries()[kVector].raster || Entries()[kVector].vector);
    EXPECT_TRUE(RenderMutexIsFree());
    // Stopped: attaching again draws nothing.
    Commit([&] { item->SetOwner(nullptr); });
    Commit([&] { item->SetOwner(top); });
    EXPECT_FALSE(item->IsDrawing());
    EXPECT_EQ(layers->Log().size(), 2u);
}

TEST_F(MapItem, AMapLeavingTheDocumentStopsDrawingAndLeavesTheManager) {
    layers->gated = {"vector"};
    AddMap(SmallMap());
    ASSERT_TRUE(layers->WaitUntilWaiting("vector"));
    EXPECT_TRUE(item->IsRegisteredAsDrawing());
    Commit([&] { item->SetOwner(nullptr); });
    EXPECT_FALSE(item->IsRegisteredAsDrawing());
    EXPECT_FALSE(ThreadRenderedObjectManager::Instance().Contains(item));
    EXPECT_FALSE(item->IsDrawing());
    // Discarded, not stopped: back in the document it draws every layer again.
    EXPECT_FALSE(item->IsDrawingStopped());
    EXPECT_EQ(Images(), "---");
    layers->ClearLog();
    layers->gated.clear();
    Commit([&] { item->SetOwner(top); });
    WaitUntilDrawn(*item);
    EXPECT_EQ(layers->Log(), (Log{"raster", "vector", "computed"}));
}

PersistMemIOBuffer Written(MapPageItem& map, const char* embedImages = nullptr) {
    PersistMemIOBuffer bytes;
    PersistMemOStream out(bytes);
    if (embedImages) out.SetAttribute("embedImages", embedImages);
    map.Write(out);
    return bytes;
}

TEST_F(MapItem, TheStoppedStateSurvivesSavingAndReadingUntilTheMapIsRedrawn) {
    layers->gated = {"computed"};
    AddMap(SmallMap());
    ASSERT_TRUE(layers->WaitUntilWaiting("computed"));
    item->CancelDrawing();
    const PersistMemIOBuffer bytes = Written(*item, "true");
    layers->ClearLog();
    layers->gated.clear();

    const auto read = NewItem();
    Commit([&] {
        PersistMemIStream in(bytes);
        read->Read(in);
        read->SetOwner(top);
    });
    EXPECT_TRUE(read->IsDrawingStopped());
    EXPECT_FALSE(read->IsDrawing());
    EXPECT_TRUE(layers->Log().empty());
    EXPECT_EQ(read->Origin(), item->Origin());
    EXPECT_DOUBLE_EQ(read->Height(), item->Height());
    // The finished layers came with the file; the computed layer stayed unfinished.
    const auto& entries = read->GetMapChurn()->Entries();
    EXPECT_TRUE(entries[kRaster].HasImage() && entries[kVector].HasImage());
    EXPECT_FALSE(entries[kComputed].HasImage());

    Commit([&] { read->Redraw(); });
    WaitUntilDrawn(*read);
    EXPECT_FALSE(read->IsDrawingStopped());
    EXPECT_EQ(layers->Log(), (Log{"raster", "vector", "computed"}));
    Commit([&] { read->SetOwner(nullptr); });
}

TEST_F(MapItem, StoredMapsRenderAgainUnlessTheStreamInhibitsIt) {
    AddMap(SmallMap());
    WaitUntilDrawn(*item);
    layers->ClearLog();
    for (const bool inhibit : {false, true}) {
        SCOPED_TRACE(inhibit);
        const PersistMemIOBuffer bytes = Written(*item);
        const auto read = NewItem();
        Commit([&] {
            PersistMemIStream in(bytes);
            if (inhibit) in.SetAttribute("inhibitMapRedrawing", "true");
            read->Read(in);
            read->SetOwner(top);
        });
        WaitUntilDrawn(*read);
        EXPECT_EQ(layers->Log().size(), inhibit ? 0u : 3u);
        EXPECT_EQ(read->GetMapChurn()->InhibitsRedrawing(), inhibit);
        Commit([&] { read->SetOwner(nullptr); });
        layers->ClearLog();
    }
}

TEST_F(MapItem, AWrongVersionIsRefusedAndTheItemIsUnchanged) {
    AddMap(SmallMap());
    WaitUntilDrawn(*item);
    PersistMemIOBuffer bytes;
    {
        PersistMemOStream out(bytes);
        out.WriteVersion(0x3000000);
    }
    const auto churn = item->GetChurn();
    PersistMemIStream in(bytes);
    EXPECT_ANY_THROW(item->Read(in));
    EXPECT_EQ(item->GetChurn(), churn);
}

TEST_F(MapItem, AFailedLayerStopsTheMapAndKeepsTheLayersDrawnBefore) {
    layers->failing = {"computed"};
    AddMap(SmallMap());
    WaitUntilDrawn(*item);
    EXPECT_TRUE(item->IsDrawingStopped());
    EXPECT_EQ(Images(), "-II");
    EXPECT_FALSE(Entries()[kComputed].vector);
    EXPECT_EQ(QueuedErrors(), (std::vector<std::string>{"The computed layer failed."}));
    EXPECT_TRUE(RenderMutexIsFree());
}

TEST_F(MapItem, AMapOfNoKnownKindFailsWithoutDrawingAndIsNotRestarted) {
    Descriptor map = SmallMap();
    map.fKind = MapPageItemChurnDescriptor::kUnset;
    AddMap(map);
    WaitUntilDrawn(*item);
    EXPECT_TRUE(item->IsDrawingStopped());
    EXPECT_EQ(QueuedErrors(), (std::vector<std::string>{"Unimplemented descriptor.Kind"}));
    EXPECT_TRUE(layers->Log().empty());
    item->GetMapChurn()->Poll();
    EXPECT_FALSE(item->IsDrawing());
}

TEST_F(MapItem, ADistortionMapWithNothingToShowLeavesEveryLayerEmpty) {
    layers->distortionDrawsNothing = true;
    Descriptor map = SmallMap();
    map.fKind = MapPageItemChurnDescriptor::kDistortionMap;
    AddMap(map);
    WaitUntilDrawn(*item);
    EXPECT_EQ(layers->Log(), (Log{"distortion"}));
    EXPECT_EQ(Images(), "---");
    EXPECT_FALSE(item->IsDrawingStopped());
}

TEST_F(MapItem, WarningsAreShownOnceEachAfterTheRenderEnded) {
    const BoxRecorder boxes;
    layers->vectorWarns = true;
    AddMap(SmallMap());
    WaitUntilDrawn(*item);
    const auto shown = const_cast<BoxRecorder&>(boxes).Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Vector database");
    EXPECT_EQ(shown[0].text, "rivers.shp cannot be read.");
    EXPECT_TRUE(shown[0].style & platform::kMessageBoxIconWarning);
    EXPECT_FALSE(item->IsDrawingStopped());
}

TEST_F(MapItem, UndoPutsBackTheEarlierSettingsAndDrawsTheirLayersAgain) {
    AddMap(SmallMap());
    WaitUntilDrawn(*item);
    const auto first = item->GetMapChurn();
    Commit([&] { item->SetAttributes({{MapAttribute::kTissotNetwork, std::uint16_t{1}}}); });
    WaitUntilDrawn(*item);
    EXPECT_EQ(item->GetDescriptor()->fShowTissotNetwork, 1);
    layers->ClearLog();

    model->GetTransactionManager().Undo();
    EXPECT_EQ(item->GetMapChurn(), first);
    EXPECT_EQ(item->GetDescriptor()->fShowTissotNetwork, 0);
    WaitUntilDrawn(*item);
    // Replacing the first churn dropped its images.
    EXPECT_EQ(layers->Log(), (Log{"raster", "vector", "computed"}));
}

TEST_F(MapItem, AttributesAreReadFromTheCurrentSettings) {
    item = NewItem();
    EXPECT_FALSE(item->HasAttribute(MapAttribute::kProjectionName));
    EXPECT_ANY_THROW(item->GetAttribute(MapAttribute::kProjectionName));
    // Without a range map, Initialize does nothing.
    Commit([&] { item->Initialize(MapTest::Record("Mercator")); });
    EXPECT_FALSE(item->GetChurn());

    AddMap(SmallMap());
    EXPECT_FALSE(item->HasAttribute(MapAttribute::kResetProjection));
    EXPECT_FALSE(item->HasAttribute(99));
    EXPECT_TRUE(item->HasAttribute(MapAttribute::kProjectionName));
    EXPECT_EQ(std::any_cast<UTF8String>(item->GetAttribute(MapAttribute::kProjectionName)).s, "Mercator");
    const MapAttribute::Values all = item->GetAllAttributes();
    EXPECT_EQ(all.size(), 31u);
    EXPECT_EQ(all.count(0), 0u);
}

TEST_F(MapItem, GeographicPointsLandOnThePageInsideTheMapOnly) {
    Vector2 out;
    item = NewItem();
    EXPECT_FALSE(item->GeographicToPage(Spherical(0, 0, 0), out));
    AddMap(SmallMap());
    const Rect2 bounds = item->Bounds();
    ASSERT_TRUE(item->GeographicToPage(Spherical(0, 0, 0), out));
    EXPECT_NEAR(out.x, (bounds.x0 + bounds.x1) / 2, 1);
    ASSERT_TRUE(item->GeographicToPage(Spherical(0, 170 * lum::kRadiansPerDegree, 0), out));
    EXPECT_GT(out.x, (bounds.x0 + bounds.x1) / 2);
    EXPECT_LT(out.x, bounds.x1);
    // Mercator's pole is nowhere on the map.
    EXPECT_FALSE(item->GeographicToPage(Spherical(lum::kPi / 2, 0, 0), out));
    EXPECT_TRUE(std::isnan(out.x) || std::isnan(out.y));
    EXPECT_TRUE(item->InNaturalBoundary(Spherical(0.5, 1, 0)));
}

// A view that logs, by its number, which layers' changes it was handed.
class LoggingView final : public IModelView {
public:
    LoggingView(std::shared_ptr<Model> model, std::int32_t id, std::vector<std::string>* log)
        : fModel(std::move(model)), fId(id), fLog(log) {
        fModel->GetViewManager().AddView(this);
    }
    ~LoggingView() override { fModel->GetViewManager().RemoveView(this); }
    std::int32_t GetViewId() override { return fId; }
    std::shared_ptr<IModelViewSnapshot> TakeSnapshot() override { return nullptr; }
    void BeginRestore(std::shared_ptr<IModelViewSnapshot>) override {}
    void EndRestore(std::shared_ptr<IModelViewSnapshot>) override {}
    void BeginRestoreWithoutSnapshot() override {}
    void EndRestoreWithoutSnapshot() override {}
    void ImageRectsChanged(std::shared_ptr<ModelObject>, const ChangedImageTiles& tiles) override {
        std::string text = std::to_string(fId) + ":";
        for (const auto& [layer, sets] : tiles) text += std::to_string(layer);
        fLog->push_back(text);
    }
    void ReleaseDrawCache(std::shared_ptr<ModelObject>) override {}

private:
    std::shared_ptr<Model> fModel;
    std::int32_t fId;
    std::vector<std::string>* fLog;
};

// Counts the changes the model announces of one object.
class ChangeCounter final : public IModelToViewObserver {
public:
    ChangeCounter(std::shared_ptr<Model> model, const ModelObject* object) : fModel(std::move(model)), fObject(object) {
        fModel->GetObserverManager().AddObserver(this);
    }
    ~ChangeCounter() override { fModel->GetObserverManager().RemoveObserver(this); }
    void ModelObjectWillChange(std::shared_ptr<ModelObject>) override {}
    void ModelObjectDidChange(std::shared_ptr<ModelObject> object) override { changes += object.get() == fObject; }
    int changes = 0;

private:
    std::shared_ptr<Model> fModel;
    const ModelObject* fObject;
};

TEST_F(MapItem, TheTimerHandsEachViewTheChangedLayersUntilTheMapIsDrawn) {
    ThreadRenderedMessageWindow& window = ThreadRenderedMessageWindows::Get();
    window.Pump();
    std::vector<std::string> log;
    const LoggingView second(model, 20, &log);
    const LoggingView first(model, 3, &log);
    std::unique_ptr<ChangeCounter> counter;
    // The raster layer waits too: were it drawn before the map's transaction ends, the commit's
    // own look at the renderer would collect it ahead of the first tick.
    layers->gated = {"raster", "vector"};
    AddMap(SmallMap());
    ASSERT_TRUE(layers->WaitUntilWaiting("raster"));
    counter = std::make_unique<ChangeCounter>(model, item.get());
    window.Pump();
    ASSERT_TRUE(window.TimerRunning());
    EXPECT_EQ(window.TimerPeriodMilliseconds(), 50u);
    window.Tick();
    layers->Open("raster");
    ASSERT_TRUE(layers->WaitUntilWaiting("vector"));
    // By view number. A tick hands over what the previous one collected: the first two nothing
    // (the second collects the raster layer drawn meanwhile), the third the raster layer (index
    // 2), the only one with an image yet.
    window.Tick();
    window.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"3:", "20:", "3:", "20:", "3:2", "20:2"}));
    EXPECT_TRUE(ThreadRenderedObjectManager::Instance().IsDrawing(model));

    layers->Open("vector");
    // The item's own look takes over every layer the renderer finishes, and reaps it once it has
    // ended. Ticking instead would leave to the schedule whether the collect that takes over the
    // last layer also finds the renderer ended: the views would then get that layer only through
    // the whole redraw.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (item->IsDrawing() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(ThreadRenderedObjectManager::Instance().Contains(item));
    // The next tick hands every layer and, the renderer being gone, ends the item's drawing.
    window.Tick();
    EXPECT_FALSE(ThreadRenderedObjectManager::Instance().Contains(item));
    EXPECT_EQ(log.back(), "20:012");
    // Told once, when the renderer had ended; later ticks publish nothing of it.
    EXPECT_EQ(counter->changes, 1);
    window.Tick();
    EXPECT_EQ(counter->changes, 1);
    window.Pump();
    EXPECT_FALSE(window.TimerRunning());
    EXPECT_FALSE(item->IsRegisteredAsDrawing());
}

}  // namespace
