#pragma once
// What the view tests share: a document with page items that stand in for maps (every attribute
// a map command or menu reads, kept in memory and put back by undo) and for plain boxes, a host
// window that records what it is asked, a controller that runs each call in one transaction of
// the model as the document controller does, and a scripted user interface.

#include "views/base/LumViewBase.h"
#include "views/document/LumDocumentView.h"
#include "views/document/ViewController.h"
#include "views/document/ViewUI.h"

#include "document/model/Model.h"
#include "document/pageitems/LumPageItem.h"
#include "map/settings/MapAttributes.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ViewTest {

// A page item with a box and, optionally, a resolution.
class TestBox : public LumPageItem {
public:
    static constexpr const char* kTypeName = "TestBox";

    void Write(PersistOStream&) override {}
    void Read(PersistIStream&) override {}
    std::shared_ptr<IModelObjectContentSnapshot> TakeContentSnapshot() override;
    void RestoreContentSnapshot(const std::shared_ptr<IModelObjectContentSnapshot>& snapshot) override;

    Rect2 Bounds() override { return box; }
    Rect2 DrawRect() override { return box; }
    bool HitTest(Vector2 point) override { return acceptsHits && RectContains(box, point); }
    void Translate(Vector2 offset) override;
    void Draw(const DrawContext&) override {}
    void RenderImage(LayerSink&) override {}
    bool GetResolution(double& pixelsPerPoint) override;

    Rect2 box{0, 0, 10, 10};
    double resolution = 0;  // 0: none
    bool acceptsHits = true;
    std::string label;  // the text of a label the controller placed
};

// A stand-in map: a box with the map attributes in memory.
class TestMap : public TestBox, public MapSettings::Class {
public:
    static constexpr const char* kTypeName = "TestMap";
    TestMap();

    std::shared_ptr<IModelObjectContentSnapshot> TakeContentSnapshot() override;
    void RestoreContentSnapshot(const std::shared_ptr<IModelObjectContentSnapshot>& snapshot) override;

    bool HasAttribute(int id) const override { return attributes.count(id) != 0; }
    std::any GetAttribute(int id) const override { return attributes.at(id); }
    MapAttribute::Values GetAllAttributes() const override { return attributes; }
    // Records the change, then stores every value (id 5 also sets the name).
    void SetAttributes(const MapAttribute::Values& values) override;

    MapAttribute::Values attributes;
    int setCalls = 0;
};

class RecordingHost : public IViewHost {
public:
    void InvalidateRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override {
        invalidated.push_back({x0, y0, x1, y1});
    }
    void GetScrollOffset(std::int32_t& x, std::int32_t& y) override {
        x = scrollX;
        y = scrollY;
    }
    void UpdateLayout() override { ++layouts; }
    void OnModelObjectsChanged(const std::shared_ptr<ModelObject>& object) override { changed.push_back(object); }

    std::vector<std::array<std::int32_t, 4>> invalidated;
    std::vector<std::shared_ptr<ModelObject>> changed;
    int layouts = 0;
    std::int32_t scrollX = 0, scrollY = 0;
};

// Each call one transaction of the model, rolled back (no undo step) when it throws; a call
// whose name is in `failing` throws after it changed the document.
class TestController : public IViewController {
public:
    explicit TestController(std::shared_ptr<Model> model) : fModel(model) {}

    bool Copy(const Objects& objects) override;
    bool CanPaste() const override { return copied; }
    bool Paste(Objects& pasted) override;
    bool DeleteObjects(const Objects& objects) override;
    bool BringToFront(const Objects& objects) override { return Log("BringToFront", objects); }
    bool SendToBack(const Objects& objects) override { return Log("SendToBack", objects); }
    bool BringForward(const Objects& objects) override { return Log("BringForward", objects); }
    bool SendBackward(const Objects& objects) override { return Log("SendBackward", objects); }
    bool Group(const Objects& objects, std::shared_ptr<ModelObject>& group) override;
    bool Ungroup(const Objects& objects, Objects& members) override;
    bool MoveObjects(const Objects& objects, Vector2 offset, bool skipCheck) override;
    bool AlignObjects(const Objects& objects) override { return Log("AlignObjects", objects); }
    bool CenterObjects(const Objects& objects, const Rect2&) override { return Log("CenterObjects", objects); }
    bool ScaleMapsToRect(const Objects& objects, const Rect2&) override { return Log("ScaleMapsToRect", objects); }
    bool SetDocumentSize(Vector2 size) override;
    bool SizeDocumentToContent(double) override { return Log("SizeDocumentToContent", {}); }
    bool AddMap(std::int32_t kind, const UTF8String& projectionName, std::int32_t variant, double sizeFactor) override;
    bool AddText(const UTF8String& text, const UTF8String& fontName, double size) override;
    bool SetPlacedImageResolution(const std::shared_ptr<ModelObject>&, double, double) override {
        return Log("SetPlacedImageResolution", {});
    }
    bool ChangeMapSettings(const std::shared_ptr<ModelObject>& item, const MapAttribute::Values& values) override;
    bool SetMapAttributes(const Objects& objects, const MapAttribute::Values& values) override;
    bool RedrawObjects(const Objects& objects) override { return Log("RedrawObjects", objects); }
    bool ObjectsLeaveDocumentArea() const override;

    // Calls by name, in order.
    std::vector<std::string> calls;
    std::vector<std::string> failing;
    bool copied = false;
    bool copyFails = false;
    // AddMap refuses names for which this answers false; the new map's size in points.
    std::function<bool(const UTF8String&)> knowsProjection = [](const UTF8String&) { return true; };
    std::function<Vector2(const UTF8String&, std::int32_t kind)> mapSize = [](const UTF8String&, std::int32_t) {
        return Vector2(100, 50);
    };
    // AddMap's new maps get these attributes on top of the defaults.
    MapAttribute::Values newMapAttributes;
    Objects pasteResult;

private:
    bool Run(const std::string& name, const std::function<void(const std::shared_ptr<Model>&)>& work);
    bool Log(const std::string& name, const Objects&) {
        return Run(name, [](const std::shared_ptr<Model>&) {});
    }
    std::weak_ptr<Model> fModel;
};

// A user interface whose dialogs run the scripted functions (absent: Cancel).
class ScriptedUI : public IViewUI {
public:
    void ShowError(const UTF8String& text, const UTF8String& title) override { errors.push_back(title.s + ": " + text.s); }
    bool RunGores(ViewDialogs::Gores& gores) override {
        goresShown.push_back(gores);
        if (goresAnswers.empty()) return false;
        gores.countText = UTF8String(goresAnswers.front());
        goresAnswers.erase(goresAnswers.begin());
        if (gores.rosette) gores.formulation = rosetteFormulation;
        return true;
    }
    bool RunGeneralizationLevel(UTF8String& text, const ViewDialogs::Validator& validate) override {
        shownText = text.s;
        for (const auto& answer : levelAnswers) {
            if (validate(UTF8String(answer)).s.empty()) {
                text = UTF8String(answer);
                return true;
            }
            refusals.push_back(validate(UTF8String(answer)).s);
        }
        return false;
    }
    bool RunAutoTest(ViewDialogs::AutoTestFields& fields) override {
        if (!autoTest) return false;
        autoTest(fields);
        return true;
    }
    bool RunMapSize(ViewDialogs::MapSize& record) override { return mapSize && (mapSize(record), true); }
    bool RunNominalScale(ViewDialogs::NominalScale& record) override { return nominalScale && (nominalScale(record), true); }
    bool RunChangeProjection(ChangeProjectionDialogOutput& output) override {
        offeredProjection = output.fProjectionName.s;
        if (newProjection.empty()) return false;
        output.fProjectionName = UTF8String(newProjection);
        return true;
    }
    bool RunGraticule(std::shared_ptr<const Graticule::Class>& graticule) override {
        if (!graticuleAnswer) return false;
        graticule = graticuleAnswer;
        return true;
    }
    bool RunDatum(std::shared_ptr<const Datum>& datum, ProjectionSpec::AuxiliaryLatitude& latitude,
                  const std::function<std::int32_t(const Datum&)>& ask) override {
        offeredLatitude = latitude;
        if (!datumAnswer) return false;
        datum = datumAnswer;
        latitude = static_cast<ProjectionSpec::AuxiliaryLatitude>(ask(*datumAnswer));
        return true;
    }
    bool RunBlend(const std::shared_ptr<ModelObject>& left, const std::shared_ptr<ModelObject>& right,
                  double& fraction) override {
        blendOffered = {left, right};
        if (blendAnswer < -1e300) return false;
        fraction = blendAnswer;
        return true;
    }
    void PlaceBlendedMap(const std::shared_ptr<ModelObject>& left, const std::shared_ptr<ModelObject>& right,
                         double) override {
        blended = {left, right};
    }

    std::vector<ViewDialogs::Gores> goresShown;
    std::vector<std::string> goresAnswers;
    std::int32_t rosetteFormulation = 0;
    std::vector<std::string> errors;
    std::vector<std::string> levelAnswers;
    std::vector<std::string> refusals;
    std::string shownText;
    std::function<void(ViewDialogs::AutoTestFields&)> autoTest;
    std::function<void(ViewDialogs::MapSize&)> mapSize;
    std::function<void(ViewDialogs::NominalScale&)> nominalScale;
    std::string offeredProjection, newProjection;
    std::shared_ptr<const Graticule::Class> graticuleAnswer;
    double blendAnswer = -1e308;
    std::vector<std::shared_ptr<ModelObject>> blendOffered;
    std::int32_t offeredLatitude = -1;
    std::shared_ptr<const Datum> datumAnswer;
    std::vector<std::shared_ptr<ModelObject>> blended;
};

// A new document (1275 x 1275 points) with nothing on its page.
std::shared_ptr<Model> NewDocument();
std::shared_ptr<ModelObject> TopGroup(const std::shared_ptr<Model>& model);
// A box or map appended to the page (inside a transaction that is then committed and the undo
// history cleared), at `box`.
std::shared_ptr<TestBox> AddBox(const std::shared_ptr<Model>& model, const Rect2& box);
// A map of the given projection: draft quality, no Tissot network, Douglas-Peucker, no Bézier,
// no interruption, scale 1e-7 on a sphere of 6371007 m.
std::shared_ptr<TestMap> AddMap(const std::shared_ptr<Model>& model, const Rect2& box, const std::string& projection = "sinusoidal");
std::size_t UndoSteps(const std::shared_ptr<Model>& model);

// A document view over a new document with its host, controller and user interface.
struct Fixture {
    Fixture();
    std::shared_ptr<Model> model;
    RecordingHost host;
    std::shared_ptr<TestController> controller;
    std::shared_ptr<ScriptedUI> ui;
    std::unique_ptr<LumDocumentView> view;
};

}  // namespace ViewTest
