#pragma once
// What the tests of the document commands share: a stand-in for the map page item (type name
// "MapPageItem", a box whose size follows its scale), documents of coloured squares named by
// letters, the stacking order as text, the error queue's texts, and a folder of one's own.
//
// The program runs with a private home, temporary folder and preference store.

#include "document/model/Model.h"
#include "document/model/ModelObject.h"
#include "document/pageitems/LumPageItem.h"

#include "map/settings/MapSettingsHolder.h"

#include "framework/tests/support/document/ScratchFiles.h"

#include "numerics/geometry/Rect2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace DocumentsTest {

// The map page item as the controller sees it: attributes (id 1 its scale) and whole settings.
// Its box is kWidthPerScale x kHeightPerScale points per unit of scale, from its origin.
// Stored form: version 0x3000000, origin (Vector2), scale (double).
class TestMap : public LumPageItem, public MapSettings::Holder {
public:
    static constexpr const char* kTypeName = "MapPageItem";
    static constexpr double kWidthPerScale = 100;
    static constexpr double kHeightPerScale = 50;

    void Write(PersistOStream& stream) override;
    void Read(PersistIStream& stream) override;
    Rect2 Bounds() override;
    Rect2 DrawRect() override { return Bounds(); }
    bool HitTest(Vector2 point) override { return RectContains(Bounds(), point); }
    void Translate(Vector2 offset) override;
    void Draw(const DrawContext&) override {}
    void RenderImage(LayerSink&) override {}
    bool GetResolution(double&) override { return false; }
    void Redraw() override { ++redraws; }

    bool HasAttribute(int id) const override { return id == MapAttribute::kNominalScale; }
    std::any GetAttribute(int id) const override;
    MapAttribute::Values GetAllAttributes() const override;
    void SetAttributes(const MapAttribute::Values& values) override;
    void SetMapSettings(MapPageItemChurnDescriptor::SharedConst settings) override;

    double Scale() const { return fScale; }
    const MapPageItemChurnDescriptor::SharedConst& Settings() const { return fSettings; }
    int redraws = 0;

private:
    Vector2 fOrigin{0, 0};
    double fScale = 1;
    MapPageItemChurnDescriptor::SharedConst fSettings;
};

// A new document of the given page size, nothing to undo.
std::shared_ptr<Model> NewDocument(double width, double height);
std::shared_ptr<ModelObject> TopGroup(const std::shared_ptr<Model>& model);
// Appends a square named by `letter` (its colour is the letter's code) with the given bounds to
// the top-level group, in a transaction of its own.
std::shared_ptr<ModelObject> AddSquare(const std::shared_ptr<Model>& model, char letter, const Rect2& bounds);
// Appends a TestMap at `origin` with `scale`.
std::shared_ptr<TestMap> AddMap(const std::shared_ptr<Model>& model, Vector2 origin, double scale);
// The letters of a group's members, front first; groups as "(...)", maps as "M".
std::string Order(const std::shared_ptr<ModelObject>& group);
std::string Order(const std::shared_ptr<Model>& model);
Rect2 BoundsOf(const std::shared_ptr<ModelObject>& object);
// The stored form of the whole tree, to compare documents.
std::string Fingerprint(const std::shared_ptr<Model>& model);
std::size_t UndoCount(const std::shared_ptr<Model>& model);

// A folder of one's own, whole files and the error queue's texts, as the document-file tests have them.
using ScratchFiles::Folder;
using ScratchFiles::ReadWholeFile;
using ScratchFiles::TakeErrors;
using ScratchFiles::WriteWholeFile;

// Raster fixtures of the placed-image tests, by path from the checkout.
extern const char* const kSmallJpeg;  // 120 x 60 pixels
extern const char* const kWideTiff;   // 600 x 300 pixels

}  // namespace DocumentsTest
