/*
 * Backs the view tests with real model objects whose state lives in memory, and with a controller
 * that edits them. The edits go through one wrapper, which logs the call, opens a transaction,
 * does the work and commits, or turns an exception into a false result. The page items take part
 * in undo by handing out snapshots and reading them back. Helper functions put items on the page
 * and then clear the history, so that a test counts only the undo steps it causes itself.
 */
#include "ViewTestSupport.h"

#include "PrivatePreferences.h"

#include "document/file/LumDocument.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/ModelObjectFactory.h"
#include "document/undo/ModelTransactionManager.h"
#include "evaluation/interruption/IInterruption.h"

#include "runtime/errors/ErrorMessages.h"

#include <algorithm>
#include <stdexcept>

namespace ViewTest {
namespace {

// GoogleTest takes ownership of a registered environment, so nothing here may delete it. The
// variable exists only for its initialiser, which runs before main like the two registrations
// below it; those let CreateObject find the test types by name.
[[maybe_unused]] testing::Environment* const kViewsEnvironment = testing::AddGlobalTestEnvironment(new PrivatePreferences);
const ModelObjectRegistration<TestBox> kTestBoxRegistration(TestBox::kTypeName);
const ModelObjectRegistration<TestMap> kTestMapRegistration(TestMap::kTypeName);

// One snapshot type serves both items, and a plain box leaves attributes empty. Fields missing
// here, such as label, acceptsHits and setCalls, are not put back by an undo.
struct BoxSnapshot : IModelObjectContentSnapshot {
    Rect2 box;
    double resolution = 0;
    MapAttribute::Values attributes;
    bool Equals(const std::shared_ptr<IModelObjectContentSnapshot>&) const override { return false; }
};

}  // namespace

std::shared_ptr<IModelObjectContentSnapshot> TestBox::TakeContentSnapshot() {
    auto snapshot = std::make_shared<BoxSnapshot>();
    snapshot->box = box;
    snapshot->resolution = resolution;
    return snapshot;
}

void TestBox::RestoreContentSnapshot(const std::shared_ptr<IModelObjectContentSnapshot>& snapshot) {
    const auto& s = dynamic_cast<const BoxSnapshot&>(*snapshot);
    box = s.box;
    resolution = s.resolution;
}

// MarkChanged is called while box still holds its old value, the same order SetAttributes keeps.
void TestBox::Translate(Vector2 offset) {
    MarkChanged();
    box = Rect2(box.x0 + offset.x, box.y0 + offset.y, box.x1 + offset.x, box.y1 + offset.y);
}

// A resolution of 0 answers false and leaves the caller's variable untouched.
bool TestBox::GetResolution(double& pixelsPerPoint) {
    if (resolution == 0) return false;
    pixelsPerPoint = resolution;
    return true;
}

// A std::any gives its value back only for the exact type stored, so the casts matter: a bare 0
// would be stored as an int, and reading it as std::uint16_t would throw.
TestMap::TestMap() {
    attributes = {
        {MapAttribute::kNominalScale, 1e-7},
        {MapAttribute::kSemiMajorAxis, 6371007.0},
        {MapAttribute::kResolution, 1.0},
        {MapAttribute::kSize, Vector2(100, 50)},
        {MapAttribute::kProjectionName, UTF8String("sinusoidal")},
        {MapAttribute::kRenderQuality, std::uint16_t(0)},
        {MapAttribute::kTissotNetwork, std::uint16_t(0)},
        {MapAttribute::kGeneralizationKind, kDouglasPeucker},
        {MapAttribute::kConvertToBezier, false},
        {MapAttribute::kGeneralizationLevel, 1.0},
        {MapAttribute::kCenter, ProjectionCenter(0, 0, 0)},
        {MapAttribute::kInterruption, std::shared_ptr<const IInterruption::Base>(IInterruption::MakeNil())},
        {MapAttribute::kKind, MapPageItemChurnDescriptor::kRasterDatabases},
    };
}

std::shared_ptr<IModelObjectContentSnapshot> TestMap::TakeContentSnapshot() {
    // The base always builds a BoxSnapshot, so the downcast succeeds and only the attributes
    // remain to be added.
    auto snapshot = std::dynamic_pointer_cast<BoxSnapshot>(TestBox::TakeContentSnapshot());
    snapshot->attributes = attributes;
    return snapshot;
}

void TestMap::RestoreContentSnapshot(const std::shared_ptr<IModelObjectContentSnapshot>& snapshot) {
    TestBox::RestoreContentSnapshot(snapshot);
    attributes = dynamic_cast<const BoxSnapshot&>(*snapshot).attributes;
}

void TestMap::SetAttributes(const MapAttribute::Values& values) {
    MarkChanged();
    ++setCalls;
    // Values are merged: ids absent from the argument keep what they had. setCalls goes up by one
    // for each call, however many values it brings.
    for (const auto& [id, value] : values) attributes[id] = value;
}

// The name is logged before anything can fail, so refused calls appear in calls too. Output
// arguments that the work has already filled in are not reset when the call then fails.
bool TestController::Run(const std::string& name, const std::function<void(const std::shared_ptr<Model>&)>& work) {
    calls.push_back(name);
    const auto model = fModel.lock();
    if (!model) return false;
    try {
        ModelTransaction transaction(model);
        work(model);
        // Tested after the work, so that a scripted failure leaves real changes for the
        // transaction to take back. Leaving the try block destroys the uncommitted transaction
        // before the handler reports the error.
        if (std::find(failing.begin(), failing.end(), name) != failing.end()) throw std::runtime_error(name + " refused");
        transaction.Commit();
        return true;
    } catch (const std::exception& e) {
        ErrorMessages::ReportException(e);
        return false;
    }
}

bool TestController::Copy(const Objects& objects) {
    calls.push_back("Copy");
    // Copy does not go through Run: it opens no transaction and ignores the failing list, which is
    // why it has a switch of its own. A failure leaves copied as it was.
    if (copyFails || objects.empty()) return false;
    copied = true;
    return true;
}

bool TestController::Paste(Objects& pasted) {
    return Run("Paste", [&](const std::shared_ptr<Model>& model) {
        // The objects in pasteResult themselves go onto the page and no clones are made here, so a
        // test that pastes twice must refill the list to get new ones. An empty list still commits
        // and returns true.
        for (const auto& object : pasteResult) object->SetOwner(TopGroup(model), 0);
        pasted = pasteResult;
    });
}

bool TestController::DeleteObjects(const Objects& objects) {
    return Run("DeleteObjects", [&](const std::shared_ptr<Model>&) {
        for (const auto& object : objects) object->SetOwner(nullptr);
    });
}

bool TestController::Group(const Objects& objects, std::shared_ptr<ModelObject>& group) {
    return Run("Group", [&](const std::shared_ptr<Model>& model) {
        // Thrown inside Run, so the refusal is reported like any other error, and before a group
        // has been created.
        if (objects.size() < 2) throw std::runtime_error("Can only group two or more objects");
        group = model->CreateObject("Group");
        group->SetOwner(TopGroup(model), 0);
        for (const auto& object : objects) object->SetOwner(group);
    });
}

bool TestController::Ungroup(const Objects& objects, Objects& members) {
    return Run("Ungroup", [&](const std::shared_ptr<Model>& model) {
        for (const auto& group : objects) {
            for (const auto& child : group->GetChildren()) {
                child->SetOwner(TopGroup(model), 0);
                // Members are appended, so the caller should pass an empty list. The group itself
                // is detached only after its children have moved out.
                members.push_back(child);
            }
            group->SetOwner(nullptr);
        }
    });
}

bool TestController::MoveObjects(const Objects& objects, Vector2 offset, bool skipCheck) {
    return Run("MoveObjects", [&](const std::shared_ptr<Model>&) {
        for (const auto& object : objects) dynamic_cast<ILumPageItem&>(*object).Translate(offset);
        // The check looks at the positions after the move, so it has to follow the loop; throwing
        // then undoes the whole move.
        if (!skipCheck && ObjectsLeaveDocumentArea()) throw std::runtime_error(LumDocumentView::kLeavesAreaText);
    });
}

bool TestController::SetDocumentSize(Vector2 size) {
    return Run("SetDocumentSize", [&](const std::shared_ptr<Model>& model) {
        dynamic_cast<ILumDocument&>(*model->GetRoot()).SetSize(size);
    });
}

bool TestController::AddMap(std::int32_t kind, const UTF8String& projectionName, std::int32_t, double) {
    return Run("AddMap", [&](const std::shared_ptr<Model>& model) {
        if (!knowsProjection(projectionName)) throw std::runtime_error("Unknown projection from test menu.");
        auto map = std::dynamic_pointer_cast<TestMap>(model->CreateObject(TestMap::kTypeName));
        const Vector2 size = mapSize(projectionName, kind);
        map->box = Rect2(10, 10, 10 + size.x, 10 + size.y);
        map->attributes[MapAttribute::kProjectionName] = projectionName;
        map->attributes[MapAttribute::kKind] = static_cast<MapPageItemChurnDescriptor::DescriptorKind>(kind);
        // Applied last, so newMapAttributes can override even the projection name and kind set
        // just above. With the default mapSize the box runs from (10, 10) to (110, 60).
        for (const auto& [id, value] : newMapAttributes) map->attributes[id] = value;
        map->SetOwner(TopGroup(model), 0);
    });
}

bool TestController::AddText(const UTF8String& text, const UTF8String&, double size) {
    return Run("AddText", [&](const std::shared_ptr<Model>& model) {
        auto label = std::dynamic_pointer_cast<TestBox>(model->CreateObject(TestBox::kTypeName));
        // Half the font size is allowed for each byte of the text: five ASCII letters at size 12
        // give a box 30 wide and 12 high. A letter that takes two bytes in UTF-8 counts twice.
        label->box = Rect2(0, 0, size * static_cast<double>(text.s.size()) / 2, size);
        label->label = text.s;
        label->SetOwner(TopGroup(model), 0);
    });
}

bool TestController::ChangeMapSettings(const std::shared_ptr<ModelObject>& item, const MapAttribute::Values& values) {
    return Run("ChangeMapSettings", [&](const std::shared_ptr<Model>&) {
        auto* settings = dynamic_cast<MapSettings::Class*>(item.get());
        if (!settings) throw std::runtime_error("Object has no map settings to change.");
        settings->SetAttributes(values);
    });
}

bool TestController::SetMapAttributes(const Objects& objects, const MapAttribute::Values& values) {
    return Run("SetMapAttributes", [&](const std::shared_ptr<Model>&) {
        for (const auto& object : objects) {
            auto* settings = dynamic_cast<MapSettings::Class*>(object.get());
            // An object without settings may come after others that were already changed; the
            // exception makes Run drop those changes as well.
            if (!settings) throw std::runtime_error("Object has no map settings to change.");
            settings->SetAttributes(values);
        }
    });
}

// An item counts as outside only when its bounds miss the page, shrunk by 5 points on each side,
// altogether. On a 1275 point page the area runs from 5 to 1270, so a box from 1200 to 1400 across
// still passes while one from 1300 to 1400 does not.
bool TestController::ObjectsLeaveDocumentArea() const {
    const auto model = fModel.lock();
    const Vector2 size = dynamic_cast<ILumDocument&>(*model->GetRoot()).GetSize();
    const Rect2 area(5, 5, size.x - 5, size.y - 5);
    for (const auto& child : TopGroup(model)->GetChildren())
        if (!dynamic_cast<ILumPageItem&>(*child).Bounds().Intersects(area)) return true;
    return false;
}

std::shared_ptr<Model> NewDocument() { return LumDocumentUtils::NewDocument(Vector2(1275, 1275)); }

std::shared_ptr<ModelObject> TopGroup(const std::shared_ptr<Model>& model) { return LumDocumentUtils::GetTopGroup(model); }

namespace {

template <class T>
std::shared_ptr<T> Append(const std::shared_ptr<Model>& model, const Rect2& box) {
    auto item = std::dynamic_pointer_cast<T>(model->CreateObject(T::kTypeName));
    item->box = box;
    {
        ModelTransaction transaction(model);
        item->SetOwner(TopGroup(model));
        transaction.Commit();
    }
    // The inner block has ended the transaction by now, so its undo step is already there to be
    // cleared.
    model->GetTransactionManager().ClearUndoRedoHistory();
    return item;
}

}  // namespace

std::shared_ptr<TestBox> AddBox(const std::shared_ptr<Model>& model, const Rect2& box) { return Append<TestBox>(model, box); }

std::shared_ptr<TestMap> AddMap(const std::shared_ptr<Model>& model, const Rect2& box, const std::string& projection) {
    auto map = Append<TestMap>(model, box);
    // Written straight into the map, outside a transaction and without MarkChanged, so it adds no
    // undo step.
    map->attributes[MapAttribute::kProjectionName] = UTF8String(projection);
    return map;
}

std::size_t UndoSteps(const std::shared_ptr<Model>& model) { return model->GetTransactionManager().UndoCount(); }

// Members are built in the order the struct declares them, so model, host, controller and ui exist
// before the view that receives them. The controller holds the model only weakly; the fixture's
// own pointer keeps it alive for Run.
Fixture::Fixture()
    : model(NewDocument()), controller(std::make_shared<TestController>(model)), ui(std::make_shared<ScriptedUI>()),
      view(std::make_unique<LumDocumentView>(model, &host, controller, ui)) {}

}  // namespace ViewTest
