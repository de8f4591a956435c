/*
 * Turns the user's commands into changes of the page item tree. A command hands its work as a
 * lambda to Run, which locks the model, opens a transaction and commits only if the lambda
 * returns; throwing is therefore how any step refuses, and it undoes the steps before it. Stacking
 * order is the child order of the top group, so the arrangement commands are index arithmetic on
 * SetOwner. Results for the caller are gathered in locals and handed over only after a commit.
 * Copy stays outside Run because it reports its own failures and leaves the document alone.
 */
#include "controller/documents/DocumentController.h"

#include "controller/documents/PageItemAccess.h"
#include "controller/documents/PageItemCreation.h"
#include "controller/newmap/NewMapDefaults.h"

#include "document/file/LumDocument.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/LumPageItemGroup.h"
#include "document/undo/ModelTransactionManager.h"
#include "document/units/Units.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "runtime/settings/SpecialSettings.h"
#include "runtime/threads/Cancellation.h"

#include <algorithm>
#include <any>
#include <cmath>

// Run calls this from inside a catch handler, so an override that throws would let the exception
// escape from the command.
void DocumentController::ReportError(const std::exception& error) { ErrorMessages::ReportException(error); }

void DocumentController::ReportUnknownError() { ErrorMessages::ReportUnknownException(); }

// Calls the work once, before returning, which is why the commands may capture their arguments and
// locals by reference. The locked pointer keeps the model alive for the whole call. The
// transaction lives inside the try block, so on a throw it is already destroyed, uncommitted, when
// the failure is reported.
bool DocumentController::Run(const std::function<void(const std::shared_ptr<Model>&)>& work) {
    try {
        const std::shared_ptr<Model> model = LockModel();
        if (!model) throw Formatting::Exception("The document is no longer open.");
        ModelTransaction transaction(model);
        work(model);
        transaction.Commit();
        return true;
    } catch (const cancel_exception&) {
    } catch (const std::exception& error) {
        ReportError(error);
    } catch (...) {
        ReportUnknownError();
    }
    return false;
}

// Can throw, so commands call it inside their Run lambda, where a refusal is reported instead of
// reaching the caller.
DocumentController::Objects DocumentController::GetTopLevelObjects(const Objects& objects) const {
    return PageItems::TopLevelObjects(LockModel(), objects);
}

Rect2 DocumentController::GetDocumentArea() const { return PageItems::DocumentArea(LockModel()); }

bool DocumentController::ObjectsLeaveDocumentArea() const { return PageItems::LeaveDocumentArea(LockModel()); }

// Belongs after the changes and inside Run: it judges the document as it now stands, and its throw
// is what takes those changes back.
void DocumentController::CheckDocumentArea() const { PageItems::CheckDocumentArea(LockModel()); }

// ---- copy and paste ----

bool DocumentController::Copy(const Objects& objects) { return CopyPaste(LockModel()).Copy(objects); }

// The deletion runs only after a whole copy, so a failed copy cannot lose items. Only the deletion
// is a transaction; if it fails, the items remain and the clipboard still holds the copy.
bool DocumentController::Cut(const Objects& objects) { return Copy(objects) && DeleteObjects(objects); }

bool DocumentController::CanPaste() const { return CopyPaste::CanPaste(); }

// A read that fails or is cancelled inside CopyPaste yields an empty list without throwing, so
// this still commits and returns true. Callers must look at the list as well as the result.
bool DocumentController::Paste(Objects& pasted) {
    Objects result;
    const bool done = Run([&](const std::shared_ptr<Model>& model) { result = CopyPaste(model).Paste(); });
    if (done) pasted = std::move(result);
    return done;
}

// ---- arrangement ----

bool DocumentController::DeleteObjects(const Objects& objects) {
    return Run([&](const std::shared_ptr<Model>&) {
        // Done while the objects still have their owners, since the groups above them can no
        // longer be reached once they are detached.
        for (const auto& object : objects) PageItems::InvalidateGroupsAbove(object);
        LumDocumentUtils::DetachRecursively(objects);
    });
}

bool DocumentController::BringToFront(const Objects& objects) {
    return Run([&](const std::shared_ptr<Model>& model) {
        const Objects list = GetTopLevelObjects(objects);
        const auto top = PageItems::TopGroup(model);
        // Working from the rearmost item keeps the selection's own order. With A, B, C, D and B, D
        // selected, D goes first to give D, A, B, C, then B to give B, D, A, C.
        for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->SetOwner(top, 0);
    });
}

bool DocumentController::SendToBack(const Objects& objects) {
    return Run([&](const std::shared_ptr<Model>& model) {
        const Objects list = GetTopLevelObjects(objects);
        const auto top = PageItems::TopGroup(model);
        for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->SetOwner(top, ModelObject::kAppend);
    });
}

bool DocumentController::BringForward(const Objects& objects) {
    return Run([&](const std::shared_ptr<Model>& model) {
        const Objects list = GetTopLevelObjects(objects);
        const auto top = PageItems::TopGroup(model);
        // Counts the front positions already held by selected items; an item standing right behind
        // them has nothing to pass and stays. With A, B, C, D and A, C selected, A stays at 0 and
        // C moves from 2 to 1, giving A, C, B, D. The list is in stacking order, so a position
        // that differs from the count is larger than it, and position - 1 cannot wrap below zero.
        std::uint32_t packed = 0;
        for (const auto& object : list) {
            const std::uint32_t position = PageItems::PositionIn(top, object);
            if (position != packed) object->SetOwner(top, position - 1);
            ++packed;
        }
    });
}

bool DocumentController::SendBackward(const Objects& objects) {
    return Run([&](const std::shared_ptr<Model>& model) {
        const Objects list = GetTopLevelObjects(objects);
        const auto top = PageItems::TopGroup(model);
        // The mirror of BringForward's count: the rearmost place not yet held by a selected item.
        // It is signed because it drops to -1 when the whole group is selected.
        std::int64_t packed = static_cast<std::int64_t>(top->ChildCount()) - 1;
        for (auto it = list.rbegin(); it != list.rend(); ++it, --packed) {
            const std::uint32_t position = PageItems::PositionIn(top, *it);
            // Two past it: the same-owner move makes up for taking it out first.
            if (position != packed) (*it)->SetOwner(top, position + 2);
        }
    });
}

bool DocumentController::Group(const Objects& objects, std::shared_ptr<ModelObject>& group) {
    std::shared_ptr<ModelObject> made;
    const bool done = Run([&](const std::shared_ptr<Model>& model) {
        if (objects.size() < 2) throw Formatting::Exception("Can only group two or more objects");
        const Objects list = GetTopLevelObjects(objects);
        const auto top = PageItems::TopGroup(model);
        // Taken before the members leave the top group. Everything ahead of the frontmost member
        // is unselected and stays, so the index remains valid: grouping B and D of A, B, C, D
        // notes 1, leaves A, C, and puts the group between them.
        const std::uint32_t position = PageItems::PositionIn(top, list.front());
        made = ModelObjectFactory::Create(model, LumPageItemGroup::kTypeName);
        for (const auto& object : list) object->SetOwner(made, ModelObject::kAppend);
        if (auto* newGroup = dynamic_cast<LumPageItemGroup*>(made.get())) newGroup->InvalidateBounds();
        made->SetOwner(top, position);
        // Must follow the SetOwner call, because the new group has no groups above it until it is
        // owned.
        PageItems::InvalidateGroupsAbove(made);
    });
    if (done) group = made;
    return done;
}

// Replaces a group by its members at the same place. For A, G, D with B, C inside G, the position
// is 1; taking G out leaves A, D, and inserting C and then B at 1 gives A, B, C, D.
void DocumentController::UngroupOne(const std::shared_ptr<ModelObject>& object, Objects& members) {
    if (object->TypeName() != LumPageItemGroup::kTypeName) throw Formatting::Exception("Can only ungroup groups");
    const auto top = PageItems::TopGroup(LockModel());
    const std::uint32_t position = PageItems::PositionIn(top, object);
    object->SetOwner(nullptr);
    // A separate list, because each SetOwner below takes a member out of the group's own children.
    const Objects inside = object->GetChildren();
    for (auto it = inside.rbegin(); it != inside.rend(); ++it) (*it)->SetOwner(top, position);
    members.insert(members.end(), inside.begin(), inside.end());
}

bool DocumentController::Ungroup(const Objects& objects, Objects& members) {
    Objects formerMembers;
    const bool done = Run([&](const std::shared_ptr<Model>& model) {
        const Objects list = GetTopLevelObjects(objects);
        // Each call looks up its group's position afresh, so the places shifted by groups already
        // dissolved do not matter. One object that is not a group throws and restores those as
        // well.
        for (const auto& object : list) UngroupOne(object, formerMembers);
        PageItems::InvalidateGroup(PageItems::TopGroup(model));
        CheckDocumentArea();
    });
    if (done) members = std::move(formerMembers);
    return done;
}

bool DocumentController::MoveObjects(const Objects& objects, Vector2 offset, bool skipCheck) {
    return Run([&](const std::shared_ptr<Model>&) {
        for (const auto& object : objects) PageItems::TranslateItem(object, offset);
        // The check follows the moves, so an offset that takes an item off the area is undone for
        // all the objects.
        if (!skipCheck) CheckDocumentArea();
    });
}

// Gives all the objects the same top left corner, built from the smallest left and the smallest
// top, which may come from different objects. Corners at (30, 80) and (50, 40) both end at (30,
// 40).
bool DocumentController::AlignObjects(const Objects& objects) {
    return Run([&](const std::shared_ptr<Model>&) {
        if (!objects.empty()) {
            const Rect2 first = PageItems::Item(objects.front()).Bounds();
            double left = first.x0, top = first.y0;
            for (const auto& object : objects) {
                const Rect2 bounds = PageItems::Item(object).Bounds();
                left = std::min(left, bounds.x0);
                top = std::min(top, bounds.y0);
            }
            // A corner left of or above the page is raised to 0, so -10 becomes 0. The target is
            // settled before the first move and does not shift as objects move.
            const Vector2 target(std::max(0.0, left), std::max(0.0, top));
            for (const auto& object : objects) {
                const Rect2 bounds = PageItems::Item(object).Bounds();
                PageItems::TranslateItem(object, Vector2(target.x - bounds.x0, target.y - bounds.y0));
            }
        }
        CheckDocumentArea();
    });
}

void DocumentController::CenterOne(const std::shared_ptr<ModelObject>& object, const Rect2& target) {
    const Rect2 bounds = PageItems::Item(object).Bounds();
    const Vector2 centre((bounds.x0 + bounds.x1) * 0.5, (bounds.y0 + bounds.y1) * 0.5);
    const Vector2 goal((target.x0 + target.x1) * 0.5, (target.y0 + target.y1) * 0.5);
    // Written so that a NaN on either side moves the item too.
    if (!(centre.x == goal.x) || !(centre.y == goal.y))
        PageItems::TranslateItem(object, Vector2(goal.x - centre.x, goal.y - centre.y));
}

bool DocumentController::CenterObjects(const Objects& objects, const Rect2& target) {
    return Run([&](const std::shared_ptr<Model>&) {
        for (const auto& object : objects) CenterOne(object, target);
        CheckDocumentArea();
    });
}

bool DocumentController::ScaleMapsToRect(const Objects& objects, const Rect2& target) {
    return Run([&](const std::shared_ptr<Model>&) {
        for (const auto& object : objects) {
            // Fetched before any scaling, so an object without map settings stops the command, and
            // maps already scaled are restored.
            MapSettings::Class& map = PageItems::MapSettingsOf(object);
            // Three rounds let a map whose outline does not scale exactly with its scale settle.
            for (int round = 0; round < 3; ++round) {
                const double scale = std::any_cast<double>(map.GetAttribute(MapAttribute::kNominalScale));
                const Rect2 bounds = PageItems::Item(object).Bounds();
                const double ratioX = (target.x1 - target.x0) / (bounds.x1 - bounds.x0);
                const double ratioY = (target.y1 - target.y0) / (bounds.y1 - bounds.y0);
                // The smaller ratio fits the whole map inside the target. A map of 200 by 100 at
                // scale 10 in a 300 by 300 target has ratios 1.5 and 3, so the scale becomes 15.
                // The scale and bounds are read again in each round, so a map that already fits
                // gets a ratio of 1.
                map.SetAttributes({{MapAttribute::kNominalScale, std::any(scale * std::min(ratioX, ratioY))}});
            }
            // Scaling may shift the bounds, so centring waits until the last round is done.
            CenterOne(object, target);
        }
        CheckDocumentArea();
    });
}

bool DocumentController::SetDocumentSize(Vector2 size) {
    return Run([&](const std::shared_ptr<Model>& model) {
        const double least = SpecialSettings::DocumentMinLinearPoints();
        const double most = SpecialSettings::DocumentMaxLinearPoints();
        if (size.x < least || size.y < least)
            throw Formatting::Exception(UTF8String("The document width or height does not meet the required minimum of ^1"),
                                        Formatting::Length(least));
        if (size.x > most || size.y > most)
            throw Formatting::Exception(UTF8String("The document width or height exceeds the allowed maximum of ^1"),
                                        Formatting::Length(most));
        PageItems::Document(model).SetSize(size);
        // Shrinking the page can leave items outside its area even though none of them moved; the
        // throw then restores the old size.
        CheckDocumentArea();
    });
}

bool DocumentController::SizeDocumentToContent(double margin) {
    return Run([&](const std::shared_ptr<Model>& model) {
        const auto top = PageItems::TopGroup(model);
        const Objects members = top->GetChildren();
        if (members.empty()) throw Formatting::Exception("The document has no content.");
        // Starts from a real member, so that no default rectangle can stretch the union.
        Rect2 all = PageItems::Item(members.front()).Bounds();
        for (std::size_t i = 1; i < members.size(); ++i) all.IncludeRect(PageItems::Item(members[i]).Bounds());
        // The limits are tested on the computed size before any item moves. Content from x 100 to
        // 300 with a margin of 10 gives |90 - 310| = 220.
        const double width = std::fabs((all.x0 - margin) - (all.x1 + margin));
        const double height = std::fabs((all.y0 - margin) - (all.y1 + margin));
        const double least = SpecialSettings::DocumentMinLinearPoints();
        const double most = SpecialSettings::DocumentMaxLinearPoints();
        if (width < least || height < least)
            throw Formatting::Exception(
                UTF8String("The resulting document width or height would not meet the required minimum of ^1"),
                Formatting::Length(least));
        if (width > most || height > most)
            throw Formatting::Exception(UTF8String("The resulting document width or height would exceed the allowed maximum of ^1"),
                                        Formatting::Length(most));
        // Brings the content's top left corner to (margin, margin). With a left edge of 100 and a
        // margin of 10 the shift is -90, so content 200 wide spans 10 to 210 on a page of 220. One
        // shift for all members keeps their layout.
        const Vector2 shift(margin - all.x0, margin - all.y0);
        for (const auto& member : members) PageItems::TranslateItem(member, shift);
        PageItems::Document(model).SetSize(Vector2(width, height));
        CheckDocumentArea();
    });
}

// ---- creation and content ----

double DocumentController::NewMapScale(double sizeFactor, double pixelsPerPoint) {
    // Proportional to both arguments: a size factor of 2 at 1 pixel per point gives about 1.27,
    // and doubling either doubles that.
    return sizeFactor * 0.012822139 * (pixelsPerPoint * 72 / 25.4) * lum::kTwoPi * 2.7777777777777777;
}

bool DocumentController::PlaceImage(const UTF8String& path) {
    return Run([&](const std::shared_ptr<Model>& model) { PageItemCreation(model).PlaceImage(path); });
}

bool DocumentController::PlaceVectorTestItem(const UTF8String& path) {
    return Run([&](const std::shared_ptr<Model>& model) { PageItemCreation(model).PlaceVectorTestItem(path); });
}

bool DocumentController::PlaceDisplayList(std::shared_ptr<DisplayList> displayList, const Rect2& rect) {
    return Run([&](const std::shared_ptr<Model>& model) { PageItemCreation(model).PlaceDisplayList(displayList, rect); });
}

bool DocumentController::AddMap(std::int32_t kind, const UTF8String& projectionName, std::int32_t variant,
                                double sizeFactor) {
    return Run([&](const std::shared_ptr<Model>& model) {
        // The resolution is read inside the lambda, so a failure to get it is reported like any
        // other.
        PageItemCreation(model).AddMap(kind, projectionName, variant,
                                       NewMapScale(sizeFactor, NewMapDefaults::NewMapResolution()));
    });
}

bool DocumentController::AddMapWithSettings(MapPageItemChurnDescriptor::SharedConst settings) {
    return Run([&](const std::shared_ptr<Model>& model) { PageItemCreation(model).AddMapWithSettings(settings); });
}

bool DocumentController::AddText(const UTF8String& text, const UTF8String& fontName, double size) {
    return Run([&](const std::shared_ptr<Model>& model) { PageItemCreation(model).AddText(text, fontName, size); });
}

bool DocumentController::AddTestPageItems() {
    return Run([&](const std::shared_ptr<Model>& model) { PageItemCreation(model).AddTestPageItems(); });
}

bool DocumentController::AddLayerToPlacedImage(const std::shared_ptr<ModelObject>& item, const UTF8String& path) {
    return Run([&](const std::shared_ptr<Model>& model) { PageItemCreation(model).AddLayerToPlacedImage(item, path); });
}

bool DocumentController::SetPlacedImageResolution(const std::shared_ptr<ModelObject>& item, double x, double y) {
    return Run([&](const std::shared_ptr<Model>& model) { PageItemCreation(model).SetPlacedImageResolution(item, x, y); });
}

// Makes no area check of its own; a refusal has to be thrown from within PageItemCreation for Run
// to undo the change.
bool DocumentController::ChangeMapSettings(const std::shared_ptr<ModelObject>& item, const MapAttribute::Values& values) {
    return Run([&](const std::shared_ptr<Model>& model) { PageItemCreation(model).ChangeMapSettings(item, values); });
}

bool DocumentController::SetMapAttributes(const Objects& objects, const MapAttribute::Values& values) {
    return Run([&](const std::shared_ptr<Model>& model) { PageItemCreation(model).SetMapAttributes(objects, values); });
}

// Goes through Run like an edit, so a failure part way through the objects undoes the whole
// command.
bool DocumentController::RedrawObjects(const Objects& objects) {
    return Run([&](const std::shared_ptr<Model>& model) { PageItemCreation(model).RedrawObjects(objects); });
}
