// The facade's document view: its painting pass with the selection's wash and outlines, the
// selection tool's presses, band and moves, the command answers the window forwards, the map
// menus, the read-out, and the map size check's questions reaching the user.

#include "win/portable/ShellFacade.h"

#include "win/portable/FacadeSupport.h"
#include "win/portable/ShellPrompts.h"

#include "support/HeldDocuments.h"
#include "support/PageFixtures.h"

#include "controller/documents/DocumentController.h"
#include "controller/documents/DocumentFileHandler.h"
#include "document/model/Model.h"
#include "map/pageitem/MapPageItem.h"
#include "map/settings/MapAttributes.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using DocumentViewTools::SelectionPress;

// A 300 x 200 point page with red in front of blue, shown at half a pixel a point: red on view
// pixels (10, 10)-(50, 30), blue on (40, 20)-(100, 50).
class DocumentViews : public HeldDocuments {
protected:
    // The scripted prompts go in before the document is opened, so a question raised from then on
    // is answered by the script and not by a real box.
    void SetUp() override {
        HeldDocuments::SetUp();
        fPrevious = ShellPrompts::Install(fPrompts);
        // Each item is a colour followed by left, top, right and bottom in points, the front one
        // first. The two overlap on (80, 40)-(100, 60).
        ASSERT_TRUE(PageFixtures::WriteDocument(Path("items.lum3"), 300, 200,
                                                {{0xFF0000, 20, 20, 100, 60}, {0x0000FF, 80, 40, 200, 100}}));
        fDocument = Open(Path("items.lum3"));
        fView = ShellFacade::OpenDocumentView(fDocument, {});
        // 0 is the id of no view, so the tests stop here if opening failed.
        ASSERT_NE(fView, 0);
        ShellFacade::SetViewMatrix(fView, {0.5, 0, 0, 0.5, 0, 0});
    }
    // Undoes SetUp in reverse: the view closes while the scripted prompts are still installed, and
    // the base class cleans up last.
    void TearDown() override {
        ShellFacade::CloseView(fView);
        ShellPrompts::Install(fPrevious);
        HeldDocuments::TearDown();
    }
    // Paints the given area of the view into a buffer of exactly that size, so pixel (0, 0) of the
    // result is the area's top left corner. Passing false for highlight paints as when Shift is
    // held.
    std::vector<std::uint32_t> Paint(bool highlight = true, const WinViews::RectI& area = {0, 0, 150, 100}) {
        ShellFacade::DocumentPaintRequest request;
        request.paint.area = area;
        request.paint.visible = area;
        request.paint.viewSpace = {0, 0, 150, 100};
        request.highlight = highlight;
        std::vector<std::uint32_t> pixels(std::size_t(area.right - area.left) * std::size_t(area.bottom - area.top));
        // Starts as true so that the check below proves the facade cleared it.
        bool busy = true;
        EXPECT_TRUE(ShellFacade::PaintDocumentView(fView, request, pixels.data(), busy));
        EXPECT_FALSE(busy) << "coloured polygons never render on a thread";
        return pixels;
    }
    // Assumes rows of 150 pixels, so it suits only areas of that width.
    static std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) { return pixels[std::size_t(y) * 150 + std::size_t(x)]; }
    // The number of selected items (each is repainted once).
    int Selected() const { return ShellFacade::RepaintSelectedItems(fView); }

    // Shared with the facade: a test sets the answers here and afterwards reads which messages
    // were shown.
    std::shared_ptr<ShellPrompts::ScriptedPrompts> fPrompts = std::make_shared<ShellPrompts::ScriptedPrompts>();
    std::shared_ptr<ShellPrompts::IPrompts> fPrevious;
    ShellFacade::DocumentId fDocument = 0;
    ShellFacade::ViewId fView = 0;
};

TEST_F(DocumentViews, WithoutASelectionTheViewPaintsWhatThePagesItemsPaint) {
    ShellFacade::PaintRequest request;
    request.area = request.visible = {0, 0, 150, 100};
    request.viewSpace = {0, 0, 150, 100};
    std::vector<std::uint32_t> items(150 * 100);
    ASSERT_TRUE(ShellFacade::PaintPageItems(fView, request, items.data()));
    // Compares whole buffers, so a stray outline or wash anywhere in the view would fail the test.
    EXPECT_EQ(Paint(), items);
    EXPECT_EQ(At(items, 30, 20), 0xFFFF0000u);
}

TEST_F(DocumentViews, ASelectedItemIsWashedPinkOutlinedBlackAndItsDrawingRectangleBlue) {
    // Presses are given in page points, not view pixels: (30, 30) lies in red, which covers (20,
    // 20)-(100, 60) on the page.
    ASSERT_EQ(ShellFacade::PressSelection(fView, {30, 30}, false), SelectionPress::kGrabbed);
    // The wash has alpha 0x26, or 38 of 255. Red keeps 217 and gains 38, which makes 255 again,
    // while green 0x1A and blue 0x21 come from the wash alone.
    const std::vector<std::uint32_t> pixels = Paint();
    // 15 % of 0xE1B4FF (premultiplied 0x26261A21) over opaque red.
    EXPECT_EQ(At(pixels, 20, 20), 0xFFFF1A21u);
    EXPECT_EQ(At(pixels, 49, 29), 0xFFFF1A21u) << "washed up to the right and bottom edges, which are excluded";
    EXPECT_EQ(At(pixels, 10, 10), 0xFF0000FFu) << "the blue outline last, over the black one";
    EXPECT_EQ(At(pixels, 50, 30), 0xFF0000FFu) << "the outline includes the right and bottom edges";
    // Row 30 is the bottom edge, so this is the outline and not the inside of red.
    EXPECT_EQ(At(pixels, 30, 30), 0xFF0000FFu);
    // The item's own blue equals the outline's colour; the value shows that no wash was laid over
    // it.
    EXPECT_EQ(At(pixels, 70, 40), 0xFF0000FFu) << "blue, not selected, stays itself";
    EXPECT_EQ(At(pixels, 5, 5), 0u);
    // Shift held: no wash, no black outline; the blue outline stays.
    const std::vector<std::uint32_t> hidden = Paint(false);
    EXPECT_EQ(At(hidden, 20, 20), 0xFFFF0000u);
    EXPECT_EQ(At(hidden, 10, 10), 0xFF0000FFu);
    // An area further in draws the same pixels.
    const std::vector<std::uint32_t> part = Paint(true, {15, 15, 165, 115});
    // The area starts at (15, 15), so its pixel (5, 5) is view pixel (20, 20), checked above with
    // the same result.
    EXPECT_EQ(part[5 * 150 + 5], 0xFFFF1A21u);
}

TEST_F(DocumentViews, PressesSelectToggleAndClearAsTheSelectionToolAsks) {
    // (30, 30) hits red, (150, 80) hits blue and (250, 150) is bare paper. The last argument says
    // whether Shift or Ctrl is held.
    EXPECT_EQ(ShellFacade::PressSelection(fView, {30, 30}, false), SelectionPress::kGrabbed);
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(ShellFacade::PressSelection(fView, {150, 80}, true), SelectionPress::kToggled);
    EXPECT_EQ(Selected(), 2) << "Shift or Ctrl adds an unselected item";
    EXPECT_EQ(ShellFacade::PressSelection(fView, {30, 30}, false), SelectionPress::kGrabbed);
    EXPECT_EQ(Selected(), 2) << "a selected item grabbed keeps the whole selection";
    EXPECT_EQ(ShellFacade::PressSelection(fView, {150, 80}, true), SelectionPress::kToggled);
    EXPECT_EQ(Selected(), 1) << "and takes a selected one out";
    EXPECT_EQ(ShellFacade::PressSelection(fView, {150, 80}, false), SelectionPress::kGrabbed);
    EXPECT_EQ(Selected(), 1) << "an unselected item grabbed is selected alone";

    // A band started with Shift keeps the selection (blue) and adds what it meets (red).
    EXPECT_EQ(ShellFacade::PressSelection(fView, {250, 150}, true), SelectionPress::kMissed);
    EXPECT_EQ(Selected(), 1);
    // The band reaches only red's top left corner at (20, 20): touching an item is enough, it need
    // not be enclosed.
    ShellFacade::SelectInRect(fView, {10, 10, 30, 30});
    EXPECT_EQ(Selected(), 2);
    // The selection is worked out afresh from the base kept at the press, so red, met by the
    // previous band, drops out and blue stays.
    ShellFacade::SelectInRect(fView, {250, 150, 260, 160});
    EXPECT_EQ(Selected(), 1) << "the band shrinks back to its base";
    // Ends the band; the base selection must not carry over into the next one.
    ShellFacade::DropBaseSelection(fView);
    // Without Shift the band starts from nothing.
    EXPECT_EQ(ShellFacade::PressSelection(fView, {250, 150}, false), SelectionPress::kMissed);
    // A press on paper without Shift clears the selection at once, before the band has a size.
    EXPECT_FALSE(ShellFacade::HasSelection(fView));
    ShellFacade::SelectInRect(fView, {0, 0, 300, 200});
    EXPECT_EQ(Selected(), 2);
    ShellFacade::DropBaseSelection(fView);
}

TEST_F(DocumentViews, AMoveTakesTheWholeDragAsOneStepAndOneOffTheDocumentIsRefused) {
    EXPECT_EQ(ShellFacade::DescribeItemAt(fView, {55, 15}), "") << "paper at (110, 30)";
    EXPECT_EQ(ShellFacade::DescribeItemAt(fView, {15, 15}), "Color: 0x00ff0000");
    // 57643 is Undo. The answer 0 means known but disabled: nothing has been changed since the
    // document was opened.
    EXPECT_EQ(ShellFacade::ViewCommandEnabled(fView, 57643), 0);
    ShellFacade::PressSelection(fView, {30, 30}, false);
    // Offsets count from the start of the drag and do not add up: after 10 and then 20 the right
    // edge is at 100 + 20 = 120, not 130.
    ShellFacade::MoveSelection(fView, {10, 0}, false);
    ShellFacade::MoveSelection(fView, {20, 0}, true);
    // Closes the drag, which makes the two moves a single step for Undo.
    ShellFacade::EndMoveSelection(fView);
    EXPECT_EQ(ShellFacade::DescribeItemAt(fView, {55, 15}), "Color: 0x00ff0000") << "red now reaches x = 120";
    EXPECT_EQ(ShellFacade::ViewCommandEnabled(fView, 57643), 1);
    ASSERT_TRUE(ShellFacade::RunViewCommand(fView, 57643));
    EXPECT_EQ(ShellFacade::DescribeItemAt(fView, {55, 15}), "") << "one undo takes the whole drag back";
    EXPECT_EQ(ShellFacade::ViewCommandEnabled(fView, 57643), 0);

    // 1000 points would carry red far beyond the 300 point page. The move is refused as a whole,
    // red stays where it was, and the reason arrives as an error message.
    ShellFacade::MoveSelection(fView, {1000, 0}, false);
    ShellFacade::EndMoveSelection(fView);
    EXPECT_EQ(ShellFacade::DescribeItemAt(fView, {15, 15}), "Color: 0x00ff0000");
    EXPECT_EQ(DrainErrors(), std::vector<std::string>{
                                 "The requested action would cause one or more objects to leave the document area."});
    // 57644 is Redo, unavailable here although a drag was undone above.
    EXPECT_EQ(ShellFacade::ViewCommandEnabled(fView, 57644), 0) << "nothing to redo either";
}

TEST_F(DocumentViews, TheViewAnswersEveryCommandTheWindowForwardsAndNoOther) {
    // Command ids the view must recognise. Whether a command is enabled does not matter here, only
    // that the answer differs from -1, which stands for an unknown id.
    const int forwarded[] = {
        57643, 57644, 57635, 57634, 57637, 40029, 40030, 40114, 40018, 40019, 40020, 40021, 40022, 40023, 40167,
        40181, 40182, 40156, 40232, 40147, 40157, 40158, 40155, 40159, 40160, 40186, 40169, 40170, 40172, 40230,
        40226, 40227, 40229, 40228, 40165, 40168, 40166, 40154, 40146, 40145, 40115, 40128, 40189, 40148, 40204,
        40207, 40208, 40213, 40205, 40212, 40206, 40216, 40215, 40210, 40211, 40214, 40112, 40113, 40231, 40191,
        40102, 40055, 40178, 40179, 40176, 40177, 40039, 40131, 40132, 40133, 40134, 40135, 40136, 40180, 40143,
        40079, 57607, 57602, 40061, 40099,
    };
    for (const int id : forwarded) EXPECT_NE(ShellFacade::ViewCommandEnabled(fView, id), -1) << id;
    EXPECT_EQ(ShellFacade::ViewCommandEnabled(fView, 50000), -1) << "the window answers Persist History itself";
    EXPECT_EQ(ShellFacade::ViewCommandEnabled(fView, 12345), -1);
    EXPECT_FALSE(ShellFacade::RunViewCommand(fView, 12345));
    // The view reports whether this command is enabled but does not carry it out, so recognising
    // an id does not mean that running it succeeds.
    EXPECT_FALSE(ShellFacade::RunViewCommand(fView, 40131)) << "Zoom In is the window's own";

    // The expected answers for one selected item and then for two. Grouping, 40022, needs two
    // items; ungrouping, 40023, stays disabled for both because neither item is a group.
    struct Case {
        int id;
        int oneSelected, twoSelected;
    } rules[] = {
        {40030, 1, 1}, {40039, 1, 1}, {57602, 1, 1}, {57607, 1, 1}, {40131, 1, 1}, {40022, 0, 1}, {40167, 0, 1},
        {40023, 0, 0}, {40214, 0, 0}, {40079, 0, 0}, {40157, 0, 0}, {40191, 1, 1}, {40018, 1, 1},
    };
    ShellFacade::PressSelection(fView, {30, 30}, false);
    for (const Case& c : rules) EXPECT_EQ(ShellFacade::ViewCommandEnabled(fView, c.id), c.oneSelected) << c.id;
    double zoom = 0;
    WinViews::PointD centre;
    EXPECT_FALSE(ShellFacade::ZoomForActualPixels(fView, zoom, centre)) << "a polygon has no pixels of its own";
    EXPECT_EQ(ShellFacade::ViewCommandEnabled(fView, 40180), 0);
    // Shift adds blue to red, which gives the two items for the second column.
    ShellFacade::PressSelection(fView, {150, 80}, true);
    for (const Case& c : rules) EXPECT_EQ(ShellFacade::ViewCommandEnabled(fView, c.id), c.twoSelected) << c.id;
    ASSERT_TRUE(ShellFacade::RunViewCommand(fView, 40022));
    EXPECT_EQ(ShellFacade::ViewCommandEnabled(fView, 40023), 1) << "the new group is selected and may be ungrouped";
    // Clears the selection, so that the next command has to find the group again by itself.
    ASSERT_TRUE(ShellFacade::RunViewCommand(fView, 40114));
    EXPECT_FALSE(ShellFacade::HasSelection(fView));
    ASSERT_TRUE(ShellFacade::RunViewCommand(fView, 40030));
    EXPECT_EQ(Selected(), 2) << "the group's two members, painted as lying in a selected group";
}

TEST_F(DocumentViews, CentringAndTheArrowKeysMoveTheSelectionWithTheAreaCheck) {
    ShellFacade::PressSelection(fView, {30, 30}, false);
    // The middle of the page is (150, 100), so red spans 40 points to either side of it and 20
    // above and below.
    ShellFacade::CenterSelectionIn(fView, {0, 0, 300, 200});  // red, 80 x 40, to (110, 80)-(190, 120)
    // View pixel (56, 41) is page point (112, 82), 2 points inside red's new corner; (54, 39) is
    // (108, 78), just outside it.
    EXPECT_EQ(ShellFacade::DescribeItemAt(fView, {56, 41}), "Color: 0x00ff0000");
    EXPECT_EQ(ShellFacade::DescribeItemAt(fView, {54, 39}), "Color: 0x000000ff") << "blue shows where red left";
    // Nudges are given in view pixels and divided by the zoom: -10 / 0.5 = -20 points, which puts
    // red's left edge at 90, and pixel (46, 41) is page point (92, 82).
    ShellFacade::NudgeSelection(fView, -10, 0);  // ten view pixels: twenty points left
    EXPECT_EQ(ShellFacade::DescribeItemAt(fView, {46, 41}), "Color: 0x00ff0000");
    ShellFacade::NudgeSelection(fView, 0, 1000);
    EXPECT_EQ(ShellFacade::DescribeItemAt(fView, {46, 41}), "Color: 0x00ff0000") << "a nudge off the page is refused";
    EXPECT_FALSE(DrainErrors().empty());
}

TEST_F(DocumentViews, TheMapMenusFollowTheSelectedMap) {
    // With no map selected the quality is 0 and the lists are empty, so callers must not index
    // into them.
    EXPECT_EQ(ShellFacade::MapMenus(fView).quality, 0);
    EXPECT_TRUE(ShellFacade::MapMenus(fView).interruptions.empty());
    ASSERT_TRUE(ShellFacade::RunViewCommand(fView, 40156));  // Map > New: selected alone
    ShellFacade::MapMenuStates menus = ShellFacade::MapMenus(fView);
    EXPECT_EQ(menus.quality, 1) << "a new map draws in draft quality";
    // 1 means available but off; the same entry reads 2 further down, once its command has run.
    EXPECT_EQ(menus.tissot, 1);
    EXPECT_EQ(menus.interruptions.size(), 11u);
    EXPECT_EQ(menus.interruptions.at(0), 2) << "uninterrupted";
    EXPECT_EQ(menus.generalization.size(), 4u);
    ASSERT_TRUE(ShellFacade::RunViewCommand(fView, 40166));
    ASSERT_TRUE(ShellFacade::RunViewCommand(fView, 40169));
    // The states are a snapshot and have to be fetched again after the commands.
    menus = ShellFacade::MapMenus(fView);
    EXPECT_EQ(menus.quality, 4);
    EXPECT_EQ(menus.tissot, 2);
}

TEST_F(DocumentViews, TheMapSizeChecksQuestionsAskTheUserOnTheUIThreadOnly) {
    ASSERT_TRUE(ShellFacade::RunViewCommand(fView, 40156));
    const auto model = ShellFacade::HandlerOf(fDocument)->GetModel();
    // The new map is the first child of the root's first child, ahead of the two polygons.
    const auto map = model->GetRoot()->GetChild(0)->GetChild(0);
    // A controller of its own on the same model: the change does not pass through the view, yet
    // the question must still reach the prompts.
    DocumentController controller(model);
    // Reads the attribute from the map at each call, so the later checks see the current value.
    const auto resolution = [&] {
        return std::any_cast<double>(dynamic_cast<MapPageItem&>(*map).GetAttribute(MapAttribute::kResolution));
    };
    const double before = resolution();
    // The answers are used up in order: No for the first change, Yes for the second.
    fPrompts->messageAnswers = {ShellPrompts::Answer::kNo, ShellPrompts::Answer::kYes};
    controller.ChangeMapSettings(map, {{MapAttribute::kResolution, 0.02}});
    EXPECT_EQ(resolution(), before) << "No leaves the map alone";
    ASSERT_EQ(fPrompts->messages.size(), 1u);
    EXPECT_EQ(fPrompts->messages[0].caption, "Low Resolution Warning");
    EXPECT_EQ(fPrompts->messages[0].buttons, ShellPrompts::Buttons::kYesNo);
    // Buttons are counted from 0, so 1 is the No of Yes and No.
    EXPECT_EQ(fPrompts->messages[0].defaultButton, 1) << "No is the default";
    controller.ChangeMapSettings(map, {{MapAttribute::kResolution, 0.02}});
    EXPECT_EQ(resolution(), 0.02);
    // One question for each attempt: the earlier No is not remembered.
    EXPECT_EQ(fPrompts->messages.size(), 2u);

    // A worker thread never shows a box: the question takes its default answer.
    const auto asker = MapPageItem::InstallSizeAsker(nullptr);
    // Installing an asker returns the one before it. Null was installed just to get hold of the
    // current asker, which goes straight back so that later questions find it.
    MapPageItem::InstallSizeAsker(asker);
    // Starts as true so that the false below can only come from the asker.
    bool answer = true;
    // The join comes before the answer is read: the thread writes to a local variable captured by
    // reference.
    std::thread([&] { answer = asker->AskYesNo(UTF8String("Map Size Warning"), UTF8String("Large?")); }).join();
    EXPECT_FALSE(answer);
    // Still the two messages from before, so the worker's question did not reach the prompts.
    EXPECT_EQ(fPrompts->messages.size(), 2u);
    DrainErrors();
}

}  // namespace
