// The arrangement commands: stacking order, group and ungroup, moves against the document area,
// alignment, page size; every refusal leaves the document as it was and no undo step.

#include "DocumentsTestSupport.h"

#include "controller/documents/DocumentController.h"

#include "document/file/LumDocument.h"
#include "document/undo/ModelTransactionManager.h"

#include <functional>

namespace {

using namespace DocumentsTest;
using Objects = DocumentController::Objects;

// A 1000 x 1000 page holding squares A to E (A in front), 10 points apart.
class ArrangementTest : public testing::Test {
protected:
    void SetUp() override {
        TakeErrors();
        model = NewDocument(1000, 1000);
        for (char letter = 'A'; letter <= 'E'; ++letter) {
            const double x = 20 + 10 * (letter - 'A');
            items[letter] = AddSquare(model, letter, Rect2(x, x, x + 50, x + 50));
        }
        // Adding the squares files undo steps of its own. Clearing them means that the first Undo
        // in a test takes back the command under test and not a square.
        model->GetTransactionManager().ClearUndoRedoHistory();
    }
    void TearDown() override { EXPECT_TRUE(TakeErrors().empty()); }

    // Keeps the order and the duplicates of the letters, since tests use both. A letter without a
    // square would add a null pointer.
    Objects Pick(const std::string& letters) {
        Objects objects;
        for (const char letter : letters) objects.push_back(items[letter]);
        return objects;
    }

    // The command fails with `text`, leaves the document as it was and files no undo step.
    void ExpectRefused(const std::function<bool(DocumentController&)>& command, const std::string& text) {
        // The error queue must end up with `text` and nothing else, so errors from earlier steps
        // have to be taken first. The controller works on the fixture's `model`, so a test with
        // its own page must assign it there.
        const std::string before = Fingerprint(model);
        const std::size_t undo = UndoCount(model);
        DocumentController controller(model);
        EXPECT_FALSE(command(controller));
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{text});
        EXPECT_EQ(Fingerprint(model), before);
        EXPECT_EQ(UndoCount(model), undo);
    }

    std::shared_ptr<Model> model;
    // These are the squares of the last SetUp. A test that puts another document in `model` must
    // not use Pick, whose objects still belong to the old one.
    std::map<char, std::shared_ptr<ModelObject>> items;
};

TEST_F(ArrangementTest, StackingCommandsMoveTheSelectionAsOneBlock) {
    struct Case {
        const char* selection;
        bool (DocumentController::*command)(const Objects&);
        const char* expected;
    };
    // BringForward lets B pass A and D pass C, which turns ABCDE into BADCE; SendBackward is the
    // mirror image, ACBED. SendToBack lists D before B, so the block arrives at the back in
    // reverse, while BringToFront keeps B before D.
    const Case cases[] = {
        {"BD", &DocumentController::BringToFront, "BDACE"},
        {"BD", &DocumentController::SendToBack, "ACEDB"},
        {"BD", &DocumentController::BringForward, "BADCE"},
        {"BD", &DocumentController::SendBackward, "ACBED"},
        {"AB", &DocumentController::BringForward, "ABCDE"},  // packed at the front: no change
        {"DE", &DocumentController::SendBackward, "ABCDE"},
        {"DBD", &DocumentController::BringToFront, "BDACE"},  // duplicates count once
    };
    for (const Case& c : cases) {
        SetUp();
        DocumentController controller(model);
        EXPECT_TRUE((controller.*c.command)(Pick(c.selection))) << c.selection;
        EXPECT_EQ(Order(model), c.expected) << c.selection;
        model->GetTransactionManager().Undo();
        EXPECT_EQ(Order(model), "ABCDE") << "undo of " << c.selection;
    }
}

// Picking C before A makes no difference: the group lists its members in stacking order and stands
// where A, the front-most of them, stood. Ungrouping leaves both at the group's place, so C stays
// ahead of B and the order does not go back to ABCDE.
TEST_F(ArrangementTest, GroupTakesTheFrontMostPlaceAndUngroupRestoresIt) {
    DocumentController controller(model);
    std::shared_ptr<ModelObject> group;
    ASSERT_TRUE(controller.Group(Pick("CA"), group));
    EXPECT_EQ(Order(model), "(AC)BDE");
    EXPECT_EQ(TopGroup(model)->GetChild(0), group);
    // The group's extent is its members' union, not a stale cache.
    const Rect2 bounds = BoundsOf(group);
    // A covers 20 to 70 and C 40 to 90, so the union runs from 20 to 90.
    EXPECT_DOUBLE_EQ(bounds.x0, 20);
    EXPECT_DOUBLE_EQ(bounds.x1, 90);

    Objects members;
    ASSERT_TRUE(controller.Ungroup({group}, members));
    EXPECT_EQ(Order(model), "ACBDE");
    EXPECT_EQ(members, Pick("AC"));
}

TEST_F(ArrangementTest, RefusalsLeaveNoTrace) {
    std::shared_ptr<ModelObject> group;
    {
        DocumentController controller(model);
        ASSERT_TRUE(controller.Group(Pick("AB"), group));
    }
    model->GetTransactionManager().ClearUndoRedoHistory();
    const auto nested = group->GetChild(0);
    Objects ignored;
    std::shared_ptr<ModelObject> made;
    ExpectRefused([&](DocumentController& c) { return c.Group({items['C']}, made); }, "Can only group two or more objects");
    ExpectRefused([&](DocumentController& c) { return c.Ungroup({group, items['C']}, ignored); }, "Can only ungroup groups");
    ExpectRefused([&](DocumentController& c) { return c.BringToFront({nested}); }, "Only operates on top-level objects");
    // Two objects are passed so that the count check is met and the refusal comes from the nested
    // one.
    ExpectRefused([&](DocumentController& c) { return c.Group({nested, items['C']}, made); }, "Only operates on top-level objects");
    ExpectRefused([&](DocumentController& c) { return c.Copy({nested}); }, "Only operates on top-level objects");
}

TEST_F(ArrangementTest, MovesAreCheckedAgainstTheAreaOfEveryTopLevelItem) {
    model = NewDocument(100, 100);
    const auto item = AddSquare(model, 'A', Rect2(30, 10, 54, 30));
    model->GetTransactionManager().ClearUndoRedoHistory();
    DocumentController controller(model);
    EXPECT_EQ(controller.GetDocumentArea().x1, 95);
    // To (-20, 10)-(4, 30): outside the area (5, 5)-(95, 95), refused.
    ExpectRefused([&](DocumentController& c) { return c.MoveObjects({item}, Vector2(-50, 0), false); },
                  DocumentController::kLeavesAreaText);
    // Touching the area's edge counts as inside.
    EXPECT_TRUE(controller.MoveObjects({item}, Vector2(-49, 0), false));
    // The refused move left the item at 30 to 54. Moved by -49 it spans -19 to 5, so just its
    // right edge touches the area.
    EXPECT_DOUBLE_EQ(BoundsOf(item).x1, 5);
    // Without the check the move stands, and then every checked command is refused.
    EXPECT_TRUE(controller.MoveObjects({item}, Vector2(-10, 0), true));
    EXPECT_TRUE(controller.ObjectsLeaveDocumentArea());
    const auto other = AddSquare(model, 'B', Rect2(40, 40, 60, 60));
    // `other` lies well inside the area. The refusal comes from `item`, which now spans -29 to -5,
    // because the check looks at the top-level items of the document and not just at the
    // selection.
    ExpectRefused([&](DocumentController& c) { return c.AlignObjects({other}); }, DocumentController::kLeavesAreaText);
}

TEST_F(ArrangementTest, AlignAndCenterMoveFirstCornersAndCentres) {
    model = NewDocument(500, 500);
    const auto a = AddSquare(model, 'A', Rect2(-10, 40, 30, 80));
    const auto b = AddSquare(model, 'B', Rect2(20, 30, 50, 60));
    DocumentController controller(model);
    ASSERT_TRUE(controller.AlignObjects({a, b}));
    // The smallest first corner of the two is (-10, 30). y takes the 30 as it is, but x ends at 0
    // and not at -10.
    EXPECT_EQ(BoundsOf(a).x0, 0);
    EXPECT_EQ(BoundsOf(a).y0, 30);
    EXPECT_EQ(BoundsOf(b).x0, 0);
    EXPECT_EQ(BoundsOf(b).y0, 30);
    ASSERT_TRUE(controller.CenterObjects({a}, Rect2(100, 100, 300, 200)));
    // The rectangle's centre is (200, 150) and the square is 40 by 40, so its first corner lands
    // at 200 - 20 = 180 and 150 - 20 = 130.
    EXPECT_DOUBLE_EQ(BoundsOf(a).x0, 180);
    EXPECT_DOUBLE_EQ(BoundsOf(a).y0, 130);
}

TEST_F(ArrangementTest, PageSizeLimitsAreInclusive) {
    ExpectRefused([](DocumentController& c) { return c.SetDocumentSize(Vector2(71.5, 500)); },
                  "The document width or height does not meet the required minimum of 25.4 mm");
    ExpectRefused([](DocumentController& c) { return c.SetDocumentSize(Vector2(500, 27648.5)); },
                  "The document width or height exceeds the allowed maximum of 9753.6 mm");
    // A page the items no longer fit in is refused by the area check.
    AddSquare(model, 'F', Rect2(500, 500, 550, 550));
    // 72 by 72 meets the size limits. Squares A to E start at 60 or less and still reach into such
    // a page, so F at 500 is the one that causes the refusal.
    ExpectRefused([](DocumentController& c) { return c.SetDocumentSize(Vector2(72, 72)); },
                  DocumentController::kLeavesAreaText);
    model = NewDocument(1000, 1000);
    DocumentController controller(model);
    ASSERT_TRUE(controller.SetDocumentSize(Vector2(72, 27648)));
    EXPECT_EQ(dynamic_cast<ILumDocument&>(*model->GetRoot()).GetSize().y, 27648);
}

TEST_F(ArrangementTest, SizeToContentMovesTheContentInsideTheMargin) {
    model = NewDocument(1000, 1000);
    DocumentController controller(model);
    ExpectRefused([](DocumentController& c) { return c.SizeDocumentToContent(36); }, "The document has no content.");
    const auto a = AddSquare(model, 'A', Rect2(100, 100, 200, 150));
    const auto b = AddSquare(model, 'B', Rect2(250, 180, 300, 200));
    ASSERT_TRUE(controller.SizeDocumentToContent(36));
    const Vector2 size = dynamic_cast<ILumDocument&>(*model->GetRoot()).GetSize();
    // The content spans 100 to 300 by 100 to 200. With 36 on each side that gives 200 + 72 = 272
    // and 100 + 72 = 172. The items shift by 36 - 100 = -64, so B's far edge goes from 200 to 136.
    EXPECT_EQ(size.x, 272);
    EXPECT_EQ(size.y, 172);
    EXPECT_EQ(BoundsOf(a).x0, 36);
    EXPECT_EQ(BoundsOf(b).y1, 136);
    ExpectRefused([](DocumentController& c) { return c.SizeDocumentToContent(-100); },
                  "The resulting document width or height would not meet the required minimum of 25.4 mm");
}

TEST_F(ArrangementTest, ScalingAMapFitsItAndANonMapRefusesTheWhole) {
    model = NewDocument(1000, 1000);
    const auto map = AddMap(model, Vector2(10, 10), 2);
    const auto square = AddSquare(model, 'A', Rect2(10, 10, 20, 20));
    ExpectRefused([&](DocumentController& c) { return c.ScaleMapsToRect({map, square}, Rect2(0, 0, 1000, 1000)); },
                  DocumentController::kNoMapSettingsText);
    EXPECT_EQ(map->Scale(), 2);
    DocumentController controller(model);
    ASSERT_TRUE(controller.ScaleMapsToRect({map}, Rect2(0, 0, 1000, 1000)));
    EXPECT_DOUBLE_EQ(map->Scale(), 10);  // 1000 wide, 500 high, centred
    EXPECT_DOUBLE_EQ(BoundsOf(map).y0, 250);
}

TEST_F(ArrangementTest, DeleteTakesNestedItemsOutAndUndoBringsThemBack) {
    DocumentController controller(model);
    std::shared_ptr<ModelObject> group;
    ASSERT_TRUE(controller.Group(Pick("BC"), group));
    const auto nested = group->GetChild(1);
    ASSERT_TRUE(controller.DeleteObjects({nested, items['E']}));
    // C was the group's second member. The group stays with B alone instead of dissolving. One
    // Undo brings back both deletions, nested and top-level; the grouping is an earlier step and
    // stays.
    EXPECT_EQ(Order(model), "A(B)D");
    model->GetTransactionManager().Undo();
    EXPECT_EQ(Order(model), "A(BC)DE");
}

}  // namespace
