/*
 * Builds the small documents that the controller tests act on, and turns their state into values a
 * test can compare. NewDocument supplies a model with an empty undo history, AddSquare and AddMap
 * each fill it inside a committed transaction, and the functions after them read the result back
 * as text, bounds, bytes or a count. Maps in these documents are TestMap objects, whose stored
 * state is an origin and a scale. Two global test environments are added during static
 * initialisation, so both are set up before the first test starts.
 */
#include "DocumentsTestSupport.h"

#include "PrivatePreferences.h"

#include "document/file/LumDocument.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/LumPageItemGroup.h"
#include "document/undo/ModelTransactionManager.h"

#include "numerics/geometry/PersistGeometry.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PersistMemStream.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace DocumentsTest {
namespace {

[[maybe_unused]] testing::Environment* const kDocumentsEnvironment =
    testing::AddGlobalTestEnvironment(new PrivatePreferences);

// The program's own map page item registers under the same name; the stand-in takes the name
// once every static registration has run.
class StandInMapEnvironment final : public testing::Environment {
public:
    // The registration object is a local, but the tests create maps by this name long after SetUp
    // returns, so they rely on the entry outlasting it.
    void SetUp() override { const ModelObjectRegistration<TestMap> registration(TestMap::kTypeName); }
};

[[maybe_unused]] testing::Environment* const kStandInMapEnvironment = testing::AddGlobalTestEnvironment(new StandInMapEnvironment);

}  // namespace

const char* const kSmallJpeg = "framework/tests/document/pageitems/data/placed-120x60-144dpi.jpg";
const char* const kWideTiff = "framework/tests/document/pageitems/data/placed-600x300-300dpi.tif";

void TestMap::Write(PersistOStream& stream) {
    // Read takes the fields in this same order, so the two must change together. The settings are
    // not stored: to Fingerprint, two maps that differ only in settings look alike.
    stream.WriteVersion(kPersistVersion);
    WriteVector2(stream, fOrigin);
    stream.WriteDouble(fScale);
}

void TestMap::Read(PersistIStream& stream) {
    if (const auto version = stream.ReadVersion(); version != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(version);
    // Both values are read into locals first, so that a read that throws leaves the map with its
    // old origin and scale.
    Vector2 origin;
    double scale = 0;
    ReadVector2(stream, origin);
    stream.ReadDouble(scale);
    fOrigin = origin;
    fScale = scale;
}

Rect2 TestMap::Bounds() {
    // With origin (10, 10) and scale 2 the box runs from (10, 10) to (210, 110); the origin stays
    // fixed when the scale changes.
    return Rect2(fOrigin.x, fOrigin.y, fOrigin.x + kWidthPerScale * fScale, fOrigin.y + kHeightPerScale * fScale);
}

void TestMap::Translate(Vector2 offset) {
    // Called before the assignment, here and in the setters below, so it runs while the old value
    // is still in place.
    MarkChanged();
    fOrigin = Vector2(fOrigin.x + offset.x, fOrigin.y + offset.y);
}

std::any TestMap::GetAttribute(int id) const {
    if (id != MapAttribute::kNominalScale) throw Formatting::Exception("no such attribute");
    return std::any(fScale);
}

MapAttribute::Values TestMap::GetAllAttributes() const { return {{MapAttribute::kNominalScale, std::any(fScale)}}; }

void TestMap::SetAttributes(const MapAttribute::Values& values) {
    for (const auto& [id, value] : values) {
        if (id != MapAttribute::kNominalScale) throw Formatting::Exception("no such attribute");
        MarkChanged();
        // The any must hold exactly a double: std::any(2.0) works, while std::any(2) throws
        // std::bad_any_cast.
        fScale = std::any_cast<double>(value);
    }
}

void TestMap::SetMapSettings(MapPageItemChurnDescriptor::SharedConst settings) {
    MarkChanged();
    fSettings = std::move(settings);
    // Read through the field because the parameter has been moved from. The settings must not be
    // null.
    fScale = fSettings->fScale;
}

std::shared_ptr<Model> NewDocument(double width, double height) {
    const auto model = LumDocumentUtils::NewDocument(Vector2(width, height));
    // New documents get the standard page; the tests choose theirs, then forget the change.
    {
        // The inner scope ends the transaction before the history is cleared.
        ModelTransaction transaction(model);
        dynamic_cast<ILumDocument&>(*model->GetRoot()).SetSize(Vector2(width, height));
        transaction.Commit();
    }
    model->GetTransactionManager().ClearUndoRedoHistory();
    return model;
}

std::shared_ptr<ModelObject> TopGroup(const std::shared_ptr<Model>& model) { return LumDocumentUtils::GetTopGroup(model); }

std::shared_ptr<ModelObject> AddSquare(const std::shared_ptr<Model>& model, char letter, const Rect2& bounds) {
    const auto object = ModelObjectFactory::Create(model, ColoredPoly::kTypeName);
    auto& poly = dynamic_cast<ColoredPoly&>(*object);
    ModelTransaction transaction(model);
    // Order casts this colour back to a character, so 'A' is stored as 0x41 and reads back as "A".
    poly.SetColor(static_cast<std::uint32_t>(letter));
    // Two opposite corners are enough to span the box; the other two are not stored.
    poly.AddPoint(Vector2(bounds.x0, bounds.y0));
    poly.AddPoint(Vector2(bounds.x1, bounds.y1));
    object->SetOwner(TopGroup(model));
    transaction.Commit();
    return object;
}

std::shared_ptr<TestMap> AddMap(const std::shared_ptr<Model>& model, Vector2 origin, double scale) {
    const auto map = ModelObjectFactory::Construct<TestMap>(model, TestMap::kTypeName);
    ModelTransaction transaction(model);
    map->SetOwner(TopGroup(model));
    map->SetAttributes({{MapAttribute::kNominalScale, std::any(scale)}});
    // A new map has its origin at (0, 0), so moving it by `origin` puts it exactly there.
    map->Translate(origin);
    transaction.Commit();
    return map;
}

// Recurses into groups: a square A followed by a group of square B and a map gives "A(BM)".
std::string Order(const std::shared_ptr<ModelObject>& group) {
    std::string text;
    for (const auto& member : group->GetChildren()) {
        // Any ColoredPoly lands here, not just those from AddSquare; the cast keeps only the low
        // byte of its colour, so each still adds one character.
        if (auto* poly = dynamic_cast<ColoredPoly*>(member.get()))
            text += static_cast<char>(poly->GetColor());
        else if (member->TypeName() == LumPageItemGroup::kTypeName)
            text += "(" + Order(member) + ")";
        else if (member->TypeName() == TestMap::kTypeName)
            text += "M";
        else
            text += "?";
    }
    return text;
}

std::string Order(const std::shared_ptr<Model>& model) { return Order(TopGroup(model)); }

Rect2 BoundsOf(const std::shared_ptr<ModelObject>& object) { return dynamic_cast<ILumPageItem&>(*object).Bounds(); }

std::string Fingerprint(const std::shared_ptr<Model>& model) {
    PersistMemIOBuffer bytes;
    {
        // The stream is destroyed before the buffer is read below.
        PersistMemOStream stream(bytes);
        LumDocumentUtils::WriteObject(stream, model->GetRoot());
    }
    // The length is passed explicitly because the stored bytes can contain zeros, which would cut
    // a C string short.
    return std::string(reinterpret_cast<const char*>(bytes.fData), bytes.fSize);
}

std::size_t UndoCount(const std::shared_ptr<Model>& model) { return model->GetTransactionManager().UndoCount(); }

}  // namespace DocumentsTest
