// The undo history against a reference: random sequences of edits (create, change, move, group,
// ungroup, remove), undo and redo, selections and rolled-back or nested transactions, run over a
// small document of coloured polygons and groups. The test keeps its own plain copy of the page
// (values and identities, its own copies for undo and redo) and after every step compares the
// model with it: the same objects at the same places, the same colours and corners, every
// group's cached rectangles equal to a fresh union, the view's selection, the change count and
// what can be undone. At the end of each sequence everything is undone, which must give the
// empty document back byte for byte in its stored form, and then redone.
//
// The committed run is 10,000 sequences from a fixed seed; data/run-sweep.sh runs a longer one.

#include "../DocumentTestSupport.h"

#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/LumPageItemGroup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>

namespace {

using namespace DocumentTest;

// ---- the reference -----------------------------------------------------------------------------

struct RefItem {
    const ModelObject* id = nullptr;
    bool group = false;
    std::uint32_t color = 0;
    std::vector<Vector2> points;
    std::vector<RefItem> members;
};

struct RefState {
    RefItem top;
    std::set<const ModelObject*> selection;
};

struct RefRecord {
    RefState before, after;
    std::uint64_t countBefore = 0, countAfter = 0;
};

// Where an item lies: its owner group and its position there.
struct Place {
    RefItem* owner = nullptr;
    std::size_t index = 0;
};

bool Locate(RefItem& group, const ModelObject* id, Place& place) {
    for (std::size_t i = 0; i < group.members.size(); ++i) {
        if (group.members[i].id == id) {
            place = {&group, i};
            return true;
        }
        if (Locate(group.members[i], id, place)) return true;
    }
    return false;
}

RefItem* FindItem(RefItem& item, const ModelObject* id) {
    if (item.id == id) return &item;
    for (RefItem& member : item.members)
        if (RefItem* found = FindItem(member, id)) return found;
    return nullptr;
}

// Every item below `group`, depth first, and every group (itself included).
void Collect(RefItem& group, std::vector<RefItem*>& items, std::vector<RefItem*>& groups) {
    groups.push_back(&group);
    for (RefItem& member : group.members) {
        items.push_back(&member);
        if (member.group) Collect(member, items, groups);
    }
}

// ModelObject::SetOwner on the reference: a reorder among the same owner's members, or a move.
void RefSetOwner(RefState& state, const ModelObject* id, const ModelObject* ownerId, std::uint32_t position) {
    Place from;
    Locate(state.top, id, from);
    RefItem* to = ownerId ? FindItem(state.top, ownerId) : nullptr;
    if (to == from.owner) {
        std::size_t target = std::min<std::size_t>(position, to->members.size());
        if (target == from.index) return;
        if (from.index < target) --target;
        RefItem moved = std::move(to->members[from.index]);
        to->members.erase(to->members.begin() + static_cast<std::ptrdiff_t>(from.index));
        to->members.insert(to->members.begin() + static_cast<std::ptrdiff_t>(target), std::move(moved));
        return;
    }
    RefItem moved = std::move(from.owner->members[from.index]);
    from.owner->members.erase(from.owner->members.begin() + static_cast<std::ptrdiff_t>(from.index));
    if (!ownerId) return;
    to = FindItem(state.top, ownerId);  // the erase may have moved it
    const std::size_t at = std::min<std::size_t>(position, to->members.size());
    to->members.insert(to->members.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
}

Rect2 PolyRect(const std::vector<Vector2>& points) {
    if (points.empty()) return {0, 0, 0, 0};
    Rect2 r(points.front(), points.front());
    for (Vector2 p : points) r.IncludePoint(p);
    return r;
}

Rect2 FreshUnion(const RefItem& item) {
    if (!item.group) return PolyRect(item.points);
    Rect2 r(0, 0, 0, 0);
    for (std::size_t i = 0; i < item.members.size(); ++i) {
        const Rect2 m = FreshUnion(item.members[i]);
        if (i == 0) r = m;
        else r.IncludeRect(m);
    }
    return r;
}

std::string Show(const Rect2& r) {
    std::ostringstream out;
    out << "(" << r.x0 << ", " << r.y0 << ")-(" << r.x1 << ", " << r.y1 << ")";
    return out.str();
}

// ---- the run -----------------------------------------------------------------------------------

struct Figures {
    long sequences = 0, steps = 0, transactions = 0, rolledBack = 0, compound = 0, undos = 0, redos = 0,
         selections = 0, finalUndos = 0;
    std::string failure;
};

class Sequence {
public:
    Sequence(std::uint32_t seed, Figures& figures)
        : fRandom(seed), fSeed(seed), fFigures(figures), fModel(NewModel()), fView(fModel, "view", nullptr) {
        fRoot = NewObject(fModel, "root");
        fModel->SetRoot(fRoot);
        fTop = std::dynamic_pointer_cast<LumPageItemGroup>(fModel->CreateObject("Group"));
        const auto prefs = NewObject(fModel, "prefs");
        {
            ModelTransaction build(fModel);
            fTop->SetOwner(fRoot);
            prefs->SetOwner(fRoot);
            build.Commit();
        }
        fModel->GetTransactionManager().ClearUndoRedoHistory();
        Keep(fTop);
        fRef.top.id = fTop.get();
        fRef.top.group = true;
        fCount = fModel->GetTransactionManager().GetChangeCount();
        fNext = fCount + 1;
    }

    // Runs `steps` random steps, then undoes everything and redoes it. False on the first
    // difference, described in the figures.
    bool Run(int steps) {
        // The first check fills the empty top group's cache, as the first drawing would; the
        // stored form the final undo must give back is taken after it.
        if (!Check("start")) return false;
        const PersistMemIOBuffer empty = StoredTree(fRoot);
        for (int step = 0; step < steps; ++step) {
            ++fFigures.steps;
            fStep = step;
            Step();
            if (!Check("step")) return false;
        }
        // The far end of the history: the state after the newest record, undone or not.
        const RefItem last = fRedo.empty() ? fRef.top : fRedo.back().after.top;
        while (fModel->GetTransactionManager().CanUndo()) {
            Undo();
            ++fFigures.finalUndos;
            if (!Check("final undo")) return false;
        }
        if (!(StoredTree(fRoot) == empty)) return Fail("undoing everything did not give the empty document back byte for byte");
        while (fModel->GetTransactionManager().CanRedo()) {
            Redo();
            if (!Check("final redo")) return false;
        }
        if (!SameTree(last, fRef.top)) return Fail("redoing everything did not reach the newest state");
        return true;
    }

private:
    std::uint32_t Pick(std::uint32_t n) { return static_cast<std::uint32_t>(fRandom() % n); }
    std::int32_t Between(std::int32_t low, std::int32_t high) {
        return low + static_cast<std::int32_t>(Pick(static_cast<std::uint32_t>(high - low + 1)));
    }

    void Keep(const std::shared_ptr<ModelObject>& object) { fObjects[object.get()] = object; }
    std::shared_ptr<ModelObject> Object(const ModelObject* id) { return fObjects.at(id); }

    // The commands' part: every group above a changed extent forgets its cached rectangles.
    static void InvalidateAbove(std::shared_ptr<ModelObject> object) {
        for (; object; object = object->GetOwner())
            if (auto* group = dynamic_cast<LumPageItemGroup*>(object.get())) group->InvalidateBounds();
    }

    // ---- one step ----

    void Step() {
        std::vector<RefItem*> items, groups;
        Collect(fRef.top, items, groups);
        const std::uint32_t roll = Pick(100);
        if (roll < 10 && fModel->GetTransactionManager().CanUndo()) return Undo();
        if (roll < 15 && fModel->GetTransactionManager().CanRedo()) return Redo();
        if (roll < 20 && !items.empty()) return ToggleSelection(*items[Pick(static_cast<std::uint32_t>(items.size()))]);
        const std::uint32_t kind = Pick(100);
        if (kind < 70) return Transaction(1, true, false);
        if (kind < 80) return Transaction(2, true, false);  // two edits as one nested record
        if (kind < 90) return Transaction(1, false, false);  // rolled back
        return Transaction(2, true, true);                     // an inner scope left uncommitted
    }

    void ToggleSelection(const RefItem& item) {
        ++fFigures.selections;
        if (fRef.selection.erase(item.id)) {
            fView.Deselect(item.id);
        } else {
            fRef.selection.insert(item.id);
            fView.Select(Object(item.id));
        }
    }

    // `edits` edits in nested scopes inside one outer transaction; the outer one commits when
    // `commit`; with `abandonInner` the last inner scope is left uncommitted, which rolls the
    // whole transaction back.
    void Transaction(int edits, bool commit, bool abandonInner) {
        RefRecord record;
        record.before = fRef;
        record.countBefore = fCount;
        fRemoved.clear();
        {
            ModelTransaction outer(fModel);
            for (int i = 0; i < edits; ++i) {
                ModelTransaction inner(fModel);
                Edit();
                if (!(abandonInner && i == edits - 1)) inner.Commit();
            }
            if (commit) outer.Commit();
        }
        const std::uint64_t number = fNext++;
        fRedo.clear();  // every transaction empties it, rolled back or not
        if (!commit || abandonInner) {
            ++fFigures.rolledBack;
            fRef = record.before;
            return;
        }
        ++fFigures.transactions;
        if (edits > 1) ++fFigures.compound;
        // Objects that left the tree leave the selection when the views are told they changed.
        for (const ModelObject* id : fRemoved) fRef.selection.erase(id);
        fCount = number;
        record.after = fRef;
        record.countAfter = fCount;
        fUndo.push_back(std::move(record));
    }

    void Undo() {
        ++fFigures.undos;
        fModel->GetTransactionManager().Undo();
        RefRecord record = std::move(fUndo.back());
        fUndo.pop_back();
        fRef = record.before;
        fCount = record.countBefore;
        fRedo.insert(fRedo.begin(), std::move(record));
    }

    void Redo() {
        ++fFigures.redos;
        fModel->GetTransactionManager().Redo();
        RefRecord record = std::move(fRedo.front());
        fRedo.erase(fRedo.begin());
        fRef = record.after;
        fCount = record.countAfter;
        fUndo.push_back(std::move(record));
    }

    // One edit on the model and the reference alike.
    void Edit() {
        std::vector<RefItem*> items, groups;
        Collect(fRef.top, items, groups);
        std::vector<RefItem*> polys, innerGroups, fullGroups;
        for (RefItem* item : items) (item->group ? innerGroups : polys).push_back(item);
        for (RefItem* group : groups)
            if (!group->members.empty()) fullGroups.push_back(group);
        const std::uint32_t kind = items.empty() ? 0 : Pick(100);
        if (kind < 30) return Create(*groups[Pick(static_cast<std::uint32_t>(groups.size()))]);
        if (kind < 55 && !polys.empty()) return ChangePoly(*polys[Pick(static_cast<std::uint32_t>(polys.size()))]);
        if (kind < 60 && !innerGroups.empty()) return MoveGroup(*innerGroups[Pick(static_cast<std::uint32_t>(innerGroups.size()))]);
        if (kind < 75) return Move(*items[Pick(static_cast<std::uint32_t>(items.size()))], groups);
        if (kind < 84) return Group(*fullGroups[Pick(static_cast<std::uint32_t>(fullGroups.size()))]);
        if (kind < 92 && !innerGroups.empty()) return Ungroup(*innerGroups[Pick(static_cast<std::uint32_t>(innerGroups.size()))]);
        return Remove(*items[Pick(static_cast<std::uint32_t>(items.size()))]);
    }

    std::uint32_t Position(std::size_t count) {
        const std::uint32_t roll = Pick(static_cast<std::uint32_t>(count) + 3);
        return roll == count + 2 ? ModelObject::kAppend : roll;  // now and then past the end
    }

    void Create(RefItem& owner) {
        const auto poly = std::dynamic_pointer_cast<ColoredPoly>(fModel->CreateObject("CPoly"));
        Keep(poly);
        RefItem item;
        item.id = poly.get();
        item.color = static_cast<std::uint32_t>(fRandom()) & 0xFFFFFF;
        const std::uint32_t position = Position(owner.members.size());
        const ModelObject* ownerId = owner.id;
        poly->SetOwner(Object(ownerId), position);
        poly->SetColor(item.color);
        for (std::uint32_t i = Pick(4); i > 0; --i) {
            item.points.emplace_back(Between(-50, 50), Between(-50, 50));
            poly->AddPoint(item.points.back());
        }
        InvalidateAbove(Object(ownerId));
        RefItem& to = *FindItem(fRef.top, ownerId);
        to.members.insert(to.members.begin() + std::min<std::ptrdiff_t>(position, static_cast<std::ptrdiff_t>(to.members.size())),
                          std::move(item));
    }

    void ChangePoly(RefItem& item) {
        auto& poly = static_cast<ColoredPoly&>(*Object(item.id));
        switch (Pick(4)) {
        case 0:
            item.color = static_cast<std::uint32_t>(fRandom()) & 0xFFFFFF;
            poly.SetColor(item.color);
            return;
        case 1:
            item.points.emplace_back(Between(-50, 50), Between(-50, 50));
            poly.AddPoint(item.points.back());
            break;
        case 2: {
            const Vector2 offset(Between(-20, 20), Between(-20, 20));
            for (Vector2& p : item.points) p = p + offset;
            poly.Translate(offset);
            break;
        }
        default: {
            // Exact maps only: mirror, swap the axes, or double about the origin, then shift.
            static const GraphicsMatrix kMaps[] = {{-1, 0, 0, 1, 3, 0}, {0, 1, 1, 0, 0, -2}, {2, 0, 0, 2, 1, 1}};
            const GraphicsMatrix& m = kMaps[Pick(3)];
            for (Vector2& p : item.points) p = GraphicsMatrix::Transform(p, m);
            poly.Transform(m);
            break;
        }
        }
        InvalidateAbove(poly.GetOwner());
    }

    void MoveGroup(RefItem& group) {
        const Vector2 offset(Between(-20, 20), Between(-20, 20));
        std::vector<RefItem*> items, groups;
        Collect(group, items, groups);
        for (RefItem* item : items)
            for (Vector2& p : item->points) p = p + offset;
        auto& model = static_cast<LumPageItemGroup&>(*Object(group.id));
        model.Translate(offset);
        InvalidateAbove(model.GetOwner());
    }

    void Move(RefItem& item, const std::vector<RefItem*>& groups) {
        // Any group outside the item's own subtree, its current owner included.
        std::vector<RefItem*> targets;
        for (RefItem* group : groups)
            if (!FindItem(item, group->id)) targets.push_back(group);
        RefItem& target = *targets[Pick(static_cast<std::uint32_t>(targets.size()))];
        const std::uint32_t position = Position(target.members.size());
        const ModelObject* id = item.id;
        const ModelObject* targetId = target.id;
        const auto object = Object(id);
        InvalidateAbove(object->GetOwner());
        object->SetOwner(Object(targetId), position);
        InvalidateAbove(object->GetOwner());
        RefSetOwner(fRef, id, targetId, position);
    }

    // Some members of a group, in their order, into a new group at the place of the first.
    void Group(RefItem& owner) {
        const ModelObject* ownerId = owner.id;
        std::vector<const ModelObject*> chosen;
        std::size_t first = owner.members.size();
        for (std::size_t i = 0; i < owner.members.size(); ++i) {
            if (Pick(2) == 0 || (i + 1 == owner.members.size() && chosen.empty())) {
                chosen.push_back(owner.members[i].id);
                first = std::min(first, i);
            }
        }
        const auto group = std::dynamic_pointer_cast<LumPageItemGroup>(fModel->CreateObject("Group"));
        Keep(group);
        group->SetOwner(Object(ownerId), static_cast<std::uint32_t>(first));
        RefItem made;
        made.id = group.get();
        made.group = true;
        RefItem& to = *FindItem(fRef.top, ownerId);
        to.members.insert(to.members.begin() + static_cast<std::ptrdiff_t>(first), std::move(made));
        for (const ModelObject* id : chosen) {
            Object(id)->SetOwner(group);
            RefSetOwner(fRef, id, group.get(), ModelObject::kAppend);
        }
        group->InvalidateBounds();
        InvalidateAbove(Object(ownerId));
    }

    // A group's members into its owner at its place, then the group out of the tree.
    void Ungroup(RefItem& group) {
        const ModelObject* id = group.id;
        Place place;
        Locate(fRef.top, id, place);
        const ModelObject* ownerId = place.owner->id;
        std::vector<const ModelObject*> members;
        for (const RefItem& m : group.members) members.push_back(m.id);
        for (std::size_t i = 0; i < members.size(); ++i) {
            const auto position = static_cast<std::uint32_t>(place.index + i);
            Object(members[i])->SetOwner(Object(ownerId), position);
            RefSetOwner(fRef, members[i], ownerId, position);
        }
        Object(id)->SetOwner(nullptr);
        RefSetOwner(fRef, id, nullptr, 0);
        fRemoved.push_back(id);
        InvalidateAbove(Object(ownerId));
    }

    void Remove(RefItem& item) {
        const ModelObject* id = item.id;
        const auto object = Object(id);
        InvalidateAbove(object->GetOwner());
        object->SetOwner(nullptr);
        RefSetOwner(fRef, id, nullptr, 0);
        fRemoved.push_back(id);
    }

    // ---- the comparison ----

    bool Fail(const std::string& what) {
        std::ostringstream out;
        out << "seed " << fSeed << ", step " << fStep << ": " << what;
        fFigures.failure = out.str();
        return false;
    }

    static bool SameTree(const RefItem& a, const RefItem& b) {
        if (a.id != b.id || a.group != b.group || a.color != b.color || a.points != b.points || a.members.size() != b.members.size())
            return false;
        for (std::size_t i = 0; i < a.members.size(); ++i)
            if (!SameTree(a.members[i], b.members[i])) return false;
        return true;
    }

    bool Compare(const RefItem& ref, const std::shared_ptr<ModelObject>& object, const std::string& where) {
        if (object.get() != ref.id) return Fail(where + ": another object");
        if (ref.group) {
            auto* group = dynamic_cast<LumPageItemGroup*>(object.get());
            if (!group) return Fail(where + ": not a group");
            if (group->ChildCount() != ref.members.size())
                return Fail(where + ": " + std::to_string(group->ChildCount()) + " members, expected " +
                            std::to_string(ref.members.size()));
            for (std::uint32_t i = 0; i < group->ChildCount(); ++i) {
                if (group->GetChild(i)->GetOwner() != object) return Fail(where + ": a member with another owner");
                if (!Compare(ref.members[i], group->GetChild(i), where + "/" + std::to_string(i))) return false;
            }
            const Rect2 fresh = FreshUnion(ref);
            if (group->Bounds() != fresh || group->DrawRect() != fresh)
                return Fail(where + ": cached " + Show(group->Bounds()) + ", fresh union " + Show(fresh));
            return true;
        }
        auto* poly = dynamic_cast<ColoredPoly*>(object.get());
        if (!poly) return Fail(where + ": not a polygon");
        if (poly->GetColor() != ref.color || poly->GetPoints() != ref.points || poly->ChildCount() != 0)
            return Fail(where + ": another colour or other corners");
        return true;
    }

    bool Check(const char* when) {
        const std::string where = std::string(when) + " top";
        if (fRoot->ChildCount() != 2 || fRoot->GetChild(0) != fTop || fTop->GetOwner() != fRoot)
            return Fail(where + ": the document's shape changed");
        if (!Compare(fRef.top, fTop, where)) return false;
        std::set<const ModelObject*> selected;
        for (const auto& o : fView.Selection()) selected.insert(o.get());
        if (selected != fRef.selection || fView.Selection().size() != selected.size())
            return Fail(std::string(when) + ": the selection differs");
        const auto& manager = fModel->GetTransactionManager();
        if (manager.GetChangeCount() != fCount) return Fail(std::string(when) + ": another change count");
        if (manager.UndoCount() != fUndo.size() || manager.RedoCount() != fRedo.size())
            return Fail(std::string(when) + ": other history lengths");
        return true;
    }

    std::mt19937 fRandom;
    std::uint32_t fSeed;
    int fStep = -1;
    Figures& fFigures;
    std::shared_ptr<Model> fModel;
    FakeView fView;
    std::shared_ptr<TestObject> fRoot;
    std::shared_ptr<LumPageItemGroup> fTop;
    std::map<const ModelObject*, std::shared_ptr<ModelObject>> fObjects;
    RefState fRef;
    std::vector<RefRecord> fUndo, fRedo;
    std::vector<const ModelObject*> fRemoved;
    std::uint64_t fCount = 0, fNext = 0;
};

Figures RunSweep(long sequences, std::uint32_t seed) {
    FreshPreferences preferences;
    // Enough history to undo every sequence whole; the limits have their own scenarios.
    PreferenceStore::SetInt32(UTF8String("undoHistorySteps"), 1000000);
    Figures figures;
    std::mt19937 seeds(seed);
    for (long i = 0; i < sequences && figures.failure.empty(); ++i) {
        const std::uint32_t sequenceSeed = seeds();
        const int steps = 1 + static_cast<int>(sequenceSeed % 40);
        Sequence sequence(sequenceSeed, figures);
        ++figures.sequences;
        sequence.Run(steps);
    }
    return figures;
}

void Print(const Figures& f) {
    std::printf("%ld sequences, %ld steps: %ld transactions (%ld of two nested edits), %ld rolled back, %ld undos, "
                "%ld redos, %ld selection changes; %ld undos at the ends\n",
                f.sequences, f.steps, f.transactions, f.compound, f.rolledBack, f.undos, f.redos, f.selections, f.finalUndos);
}

TEST(UndoSweep, TenThousandRandomSequencesMatchTheReference) {
    const Figures figures = RunSweep(10000, 20240601);
    EXPECT_EQ(figures.failure, "");
    EXPECT_EQ(figures.sequences, 10000);
    // The mix reaches every path.
    EXPECT_GT(figures.rolledBack, 1000);
    EXPECT_GT(figures.compound, 1000);
    EXPECT_GT(figures.redos, 1000);
    Print(figures);
}

TEST(UndoSweep, DISABLED_LongRun) {
    const char* count = std::getenv("LUM_UNDO_SWEEP_SEQUENCES");
    const char* seed = std::getenv("LUM_UNDO_SWEEP_SEED");
    const Figures figures =
        RunSweep(count ? std::atol(count) : 1000000, seed ? static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)) : 1);
    Print(figures);
    EXPECT_EQ(figures.failure, "");
}

}  // namespace
