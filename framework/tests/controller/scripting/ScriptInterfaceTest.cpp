/*
 * Checks the functions and values that scripts are given: documents, page items, labels, test maps
 * and projection names. Each test builds a document in C++, runs Lua source on it and compares
 * both the texts that come back and the document itself, by its bounds, order, size, undo count or
 * fingerprint. Two kinds of failure are told apart throughout: an error of the script carries
 * "Script error: ", while the message of a document command appears as the command wrote it. Later
 * tests close the document during a run, throw from a page item and cancel amid changes. Values
 * are mostly checked by asserts in the Lua source, so an empty list of texts is the usual success.
 */
#include "ScriptingTestSupport.h"

#include "controller/scripting/ScriptInterface.h"

#include "controller/documents/DocumentController.h"

#include "uimodel/projectionhierarchy/ProjectionHierarchy.h"

#include "document/file/LumDocument.h"
#include "document/model/ModelObjectFactory.h"
#include "document/undo/ModelTransactionManager.h"
#include "document/pageitems/LumPageItem.h"
#include "document/pageitems/VectorTestItem.h"
#include "document/threadrendered/RecordedArt.h"
#include "tiles/mipmap/TiledMipMappedImage.h"
#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "graphics/logging/LoggingGraphicsPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace {

using namespace DocumentsTest;
using ScriptingTest::LuaLiteral;
using ScriptingTest::RunScript;
using ScriptingTest::RunScriptAndAct;
using Texts = std::vector<std::string>;

class ScriptInterfaceTest : public testing::Test {
protected:
    // Drops messages an earlier test may have left waiting. They would be counted among this
    // test's, and a waiting message also ends a script at its next call.
    void SetUp() override { TakeErrors(); }
};

// The cast is to a reference, so a root of another type throws std::bad_cast and no null check is
// needed.
Vector2 SizeOf(const std::shared_ptr<Model>& model) { return dynamic_cast<ILumDocument&>(*model->GetRoot()).GetSize(); }

// With 17 significant digits a double survives the way through text unchanged, so Lua can compare
// with ==. The stream's usual 6 digits would turn 123.4567 into 123.457.
std::string Number(double value) {
    std::ostringstream text;
    text.precision(17);
    text << value;
    return text.str();
}

TEST_F(ScriptInterfaceTest, PageItemsComeFrontmostFirstWithTheirBounds) {
    const auto empty = NewDocument(600, 400);
    // A document without items gives an empty table and not nil or an error.
    EXPECT_EQ(RunScript(empty, "assert(#document.get():get_page_items() == 0)"), Texts());

    const auto model = NewDocument(600, 400);
    AddSquare(model, 'A', Rect2(10, 20, 60, 70));
    AddSquare(model, 'B', Rect2(100, 20, 150, 70));
    AddSquare(model, 'C', Rect2(200, 220, 250, 300));
    // Taken before the run and compared after it, to show that reading the items does not reorder
    // them.
    const std::string order = Order(model);  // front first
    std::string expectations;
    int i = 0;
    for (const auto& object : TopGroup(model)->GetChildren()) {
        const Rect2 b = BoundsOf(object);
        // Each child becomes one call of the Lua function check, with i raised first because Lua
        // counts from 1. The calls are put after the function's definition in the source, since a
        // global function must exist when it is called.
        expectations += "check(" + std::to_string(++i) + ", " + Number(b.x0) + ", " + Number(b.y0) + ", " +
                        Number(b.x1) + ", " + Number(b.y1) + ")\n";
    }
    const std::string source =
        "local items = document.get():get_page_items()\n"
        "assert(#items == 3, 'count ' .. #items)\n"
        "assert(items[1] ~= items[2] and items[2] ~= items[3] and items[1] ~= items[3])\n"
        "function check(i, a, b, c, d)\n"
        "  local x0, y0, x1, y1 = items[i]:get_draw_rect()\n"
        "  assert(x0 == a and y0 == b and x1 == c and y1 == d, 'item ' .. i)\n"
        "end\n" +
        expectations;
    EXPECT_EQ(RunScript(model, source), Texts());
    EXPECT_EQ(Order(model), order);
}

TEST_F(ScriptInterfaceTest, TranslateMovesOneItemAndIsRefusedOutsideTheDocumentArea) {
    const auto model = NewDocument(600, 400);
    AddSquare(model, 'A', Rect2(10, 20, 60, 70));
    AddSquare(model, 'B', Rect2(100, 20, 150, 70));
    // Child 0 is the frontmost item, the one the script gets as entry 1 of its list.
    const auto front = TopGroup(model)->GetChild(0);
    const auto back = TopGroup(model)->GetChild(1);
    const Rect2 frontBefore = BoundsOf(front);
    const Rect2 backBefore = BoundsOf(back);
    EXPECT_EQ(RunScript(model, "document.get():get_page_items()[1]:translate(5, 7.5)"), Texts());
    EXPECT_EQ(BoundsOf(front).x0, frontBefore.x0 + 5);
    EXPECT_EQ(BoundsOf(front).y1, frontBefore.y1 + 7.5);
    EXPECT_EQ(BoundsOf(back).x0, backBefore.x0);
    EXPECT_EQ(UndoCount(model), 3u);  // two squares and the move

    // Off the page: the controller's message alone, nothing moved, and the script ends there.
    const std::string before = Fingerprint(model);
    // The set_size on the third line would change the document if the script went on, so the
    // unchanged fingerprint covers both the refused move and the early end.
    const Texts errors = RunScript(model,
                                   "local item = document.get():get_page_items()[1]\n"
                                   "item:translate(-1000, 0)\n"
                                   "document.get():set_size(700, 700)\n");
    EXPECT_EQ(errors, Texts({DocumentController::kLeavesAreaText}));
    EXPECT_EQ(Fingerprint(model), before);
}

TEST_F(ScriptInterfaceTest, TranslateMovesAGroupAsOneItem) {
    const auto model = NewDocument(600, 400);
    const auto a = AddSquare(model, 'A', Rect2(10, 20, 60, 70));
    const auto b = AddSquare(model, 'B', Rect2(100, 20, 150, 70));
    std::shared_ptr<ModelObject> group;
    ASSERT_TRUE(DocumentController(model).Group({a, b}, group));
    // The group is a single entry, and its rectangle begins at the left edge of its leftmost
    // member: 10 before the move and 20 after it. Both squares must move along, from 10 to 20 and
    // from 100 to 110.
    EXPECT_EQ(RunScript(model,
                        "local items = document.get():get_page_items()\n"
                        "assert(#items == 1)\n"
                        "items[1]:translate(10, 0)\n"
                        "local x0 = items[1]:get_draw_rect()\n"
                        "assert(x0 == 20, x0)\n"),
              Texts());
    EXPECT_EQ(BoundsOf(a).x0, 20);
    EXPECT_EQ(BoundsOf(b).x0, 110);
}

TEST_F(ScriptInterfaceTest, SizeIsReadAndSetWithinTheControllersLimits) {
    const auto model = NewDocument(600, 400);
    EXPECT_EQ(RunScript(model,
                        "local d = document.get()\n"
                        "local w, h = d:get_size()\n"
                        "assert(w == 600 and h == 400)\n"
                        "d:set_size(800, 650)\n"
                        "w, h = d:get_size()\n"
                        "assert(w == 800 and h == 650)\n"),
              Texts());
    EXPECT_EQ(SizeOf(model).x, 800);

    // A height over the limit: the controller's message once, no "Script error", nothing after.
    const Texts errors = RunScript(model,
                                   "local d = document.get()\n"
                                   "d:set_size(800, 30000)\n"
                                   "d:set_size(900, 900)\n");
    ASSERT_EQ(errors.size(), 1u);
    // Only the beginning is compared, so the size limit that follows in the message can change
    // without touching this test.
    EXPECT_EQ(errors[0].rfind("The document width or height exceeds the allowed maximum of", 0), 0u) << errors[0];
    // The refused height is not cut down to the limit and the width of the same call is not taken
    // either: 800 by 650 stays, and the later 900 is never reached.
    EXPECT_EQ(SizeOf(model).x, 800);
    EXPECT_EQ(SizeOf(model).y, 650);
}

TEST_F(ScriptInterfaceTest, PlaceLabelAddsAVectorItemWithTheTextInItsRectangle) {
    const auto model = NewDocument(600, 400);
    AddSquare(model, 'A', Rect2(100, 100, 160, 160));
    EXPECT_EQ(RunScript(model, "document.get():place_label('Equal-area world')"), Texts());
    ASSERT_EQ(TopGroup(model)->ChildCount(), 2u);
    // A newly placed item goes in front of the others and so becomes child 0.
    const auto label = TopGroup(model)->GetChild(0);
    EXPECT_EQ(label->TypeName(), VectorTestItem::kTypeName);
    // The item takes the rectangle's size where new items sit; the art is the rectangle's.
    const Rect2 bounds = BoundsOf(label);
    EXPECT_EQ(bounds.x1 - bounds.x0, 200);
    EXPECT_EQ(bounds.y1 - bounds.y0, 20);
    // One step for the square and one for the label: placing a label must be undoable as a whole.
    EXPECT_EQ(UndoCount(model), 2u);

    // The recording: the port's defaults (black Helvetica 10), then the text on its baseline.
    const auto list = LuaScripting::RecordLabel(UTF8String("Equal-area world"));
    const auto log = std::make_shared<StringLogGraphicsPort>();
    // Replaying the recording into a port that writes each call as text lets the drawing be
    // checked without a picture.
    GraphicsPortRecorder::DangerousReplay(list, log);
    const std::string calls = log->GetLog().s;
    EXPECT_NE(calls.find("Helvetica"), std::string::npos) << calls;
    // The baseline is at y = 10, half way down the 20 units of the label's rectangle.
    EXPECT_NE(calls.find("show_text (0.000000, 10.000000, \"Equal-area world\")"), std::string::npos) << calls;
}

// The row of the label's picture with the most ink.
int InkiestRow(const std::string& text) {
    // As large as the label's rectangle, so that one pixel is one unit and the rows can be
    // compared with the recording's y values.
    const auto image = RecordedArt::CreateImage(200, 20);
    RecordedArt::Rasterize(RecordedArt::Anchor(LuaScripting::RecordLabel(UTF8String(text)), Rect2(0, 0, 200, 20)),
                           image);
    // Stays -1 for a picture without ink, which the test below catches by asking for a row of at
    // least 0.
    int best = -1;
    int bestInk = 0;
    for (std::uint32_t y = 0; y < 20; ++y) {
        std::vector<std::uint8_t> row(200 * 4);
        image->GetRectRGBA8(0, 0, y, 200, 1, row.data(), 200 * 4);
        int ink = 0;
        // Ink is the sum of the alpha bytes, the fourth of each pixel, so the colour of the text
        // does not matter. A fully covered row gives 200 * 255 = 51000.
        for (std::size_t x = 0; x < 200; ++x) ink += row[x * 4 + 3];
        // The comparison is strict, so of several equal rows the topmost is kept.
        if (ink > bestInk) {
            bestInk = ink;
            best = static_cast<int>(y);
        }
    }
    return best;
}

TEST_F(ScriptInterfaceTest, ALabelStandsUprightInItsBox) {
    // The bars of T sit at the top of the letters and the bars of L at their foot, both within
    // the box: upside down, the two would change places.
    const int tBars = InkiestRow("TTTTTTTTTTTT");
    const int lBars = InkiestRow("LLLLLLLLLLLL");
    EXPECT_LT(tBars, lBars);
    EXPECT_GE(tBars, 0);
    // The foot of L rests on the baseline, which the recording has at y = 10, so its bar may not
    // lie below that row.
    EXPECT_LE(lBars, 10);
}

TEST_F(ScriptInterfaceTest, PlaceTestMapAddsAMapOrShowsTheControllersMessage) {
    const auto model = NewDocument(1000, 1000);
    EXPECT_EQ(RunScript(model, "document.get():place_test_map(1, 'Mercator', 0)"), Texts());
    EXPECT_EQ(Order(model), "M");
    const auto& map = dynamic_cast<TestMap&>(*TopGroup(model)->GetChild(0));
    // Settings() is dereferenced on the next line, so a null pointer has to end the test here.
    ASSERT_NE(map.Settings(), nullptr);
    EXPECT_EQ(map.Settings()->fProjectionName.s, "Mercator");

    // The controller's own message, once, and no "Script error".
    const Texts errors = RunScript(model, "document.get():place_test_map(1, 'no such projection', 0) error('went on')");
    // Had the script gone on after the failed call, error('went on') would have given a text of
    // its own.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no such projection"), std::string::npos) << errors[0];
    // The failed call leaves no partly made map behind.
    EXPECT_EQ(Order(model), "M");
}

// A failed call that the script catches with pcall shows nothing, however often it is repeated
// (in the window program each posted text is a box the user must dismiss), and the script goes
// on; one that ends the run is shown once, as the command's own text.
TEST_F(ScriptInterfaceTest, AFailureTheScriptCatchesIsNotShownAndOneThatEndsTheRunIsShownOnce) {
    const auto model = NewDocument(600, 400);
    AddSquare(model, 'A', Rect2(10, 20, 60, 70));
    // Used twice: as the text Lua must catch, and as the one shown when the script raises it
    // again.
    const std::string unknown = "ProjectionManagerError: No projection by that name (no such projection).";
    // Shared beginning of the sources below. fail(1) names an unknown projection, fail(2) exceeds
    // the height limit and any other number moves the item off the page. In the first case i % 3 +
    // 1 runs 2, 3, 1, so the 60 calls meet each failure 20 times.
    const std::string failing = "local d = document.get()\n"
                                "local item = d:get_page_items()[1]\n"
                                "local function fail(n)\n"
                                "  if n == 1 then d:place_test_map(1, 'no such projection', 0)\n"
                                "  elseif n == 2 then d:set_size(800, 30000)\n"
                                "  else item:translate(-1000, 0) end\n"
                                "end\n";
    // The cases run in this order on one document and the last check counts on it: the first two
    // runs set the width to 610 and then 620, and the later ones must leave it there.
    const struct {
        const char* what;
        std::string source;
        Texts errors;
    } cases[] = {
        {"caught, 60 times",
         failing + "for i = 1, 60 do\n"
                   "  local ok, why = pcall(fail, i % 3 + 1)\n"
                   "  assert(not ok and type(why) == 'string' and why ~= '', 'the failure reached the script')\n"
                   "end\n"
                   "d:set_size(610, 400)\n",
         {}},
        {"the text the script catches is the command's",
         failing + "local ok, why = pcall(fail, 1)\n"
                   "assert(why == " + LuaLiteral(unknown) + ", why)\n"
                   "d:set_size(620, 400)\n",
         {}},
        {"caught, then one uncaught", failing + "for i = 1, 10 do pcall(fail, 1) end\nfail(3)\nd:set_size(900, 400)\n",
         {DocumentController::kLeavesAreaText}},
        {"caught and raised again", failing + "local ok, why = pcall(fail, 1)\nerror(why, 0)\n", {unknown}},
        {"caught, then the script's own error", failing + "pcall(fail, 1)\nerror('own', 0)\n", {"Script error: own"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With error(why, 0) the caught text is raised unchanged and shown as the command's own,
        // without a prefix. A text of the script's making, such as 'own', gets "Script error: "
        // even though a command failed before it.
        EXPECT_EQ(RunScript(model, c.source), c.errors);
        // None of the failing commands may add a map or remove the square.
        EXPECT_EQ(Order(model), "A");
    }
    // The runs that went on after their failures changed the document; the others did not.
    EXPECT_EQ(SizeOf(model).x, 620);
    // Nothing may be left waiting either, where it would turn up only after the run.
    EXPECT_EQ(TakeErrors(), Texts());
}

// A run places at most so many maps and page items: beyond them each placement is a script error,
// which a script may catch, and nothing is placed.
TEST_F(ScriptInterfaceTest, ARunPlacesAtMostItsLimitsOfMapsAndPageItems) {
    const auto model = NewDocument(1000, 1000);
    LuaScripting::RunLimits limits;
    // The two limits are counted separately but a map counts towards both, so two maps leave room
    // for two labels out of four items.
    limits.maps = 2;
    limits.pageItems = 4;
    std::string path;
    Texts errors = RunScript(model,
                             "local d = document.get()\n"
                             "d:place_test_map(1, 'Mercator', 0)\n"
                             "d:place_test_map(1, 'Mercator', 0)\n"
                             "local ok, why = pcall(d.place_test_map, d, 1, 'Mercator', 0)\n"
                             "assert(not ok and why:find('at most 2 maps'), why)\n"
                             "d:place_label('one')\n"
                             "d:place_label('two')\n"
                             "d:place_label('three')\n",
                             &path, limits);
    EXPECT_EQ(errors, Texts({"Script error: " + path + ":8: A script may place at most 4 page items in one run"}));
    EXPECT_EQ(TopGroup(model)->ChildCount(), 4u);
    // The count is the run's: the next run may place as many again.
    errors = RunScript(model, "document.get():place_label('again') document.get():place_test_map(1, 'Mercator', 0)", nullptr,
                       limits);
    EXPECT_EQ(errors, Texts());
    // The four items of the first run and two more: items already in the document do not count
    // against a new run.
    EXPECT_EQ(TopGroup(model)->ChildCount(), 6u);
    // Maps are page items too.
    limits.pageItems = 2;
    errors = RunScript(model,
                       "local d = document.get() d:place_label('x') d:place_label('y') d:place_test_map(1, 'Mercator', 0)",
                       &path, limits);
    EXPECT_EQ(errors, Texts({"Script error: " + path + ":1: A script may place at most 2 page items in one run"}));
    // Six items and the two labels; the refused map is not among them.
    EXPECT_EQ(TopGroup(model)->ChildCount(), 8u);
}

TEST_F(ScriptInterfaceTest, UniqueProjectionNamesAreTheHierarchysList) {
    std::vector<UTF8String> names;
    ProjectionHierarchy::ListUniqueProjectionNames(ProjectionHierarchy::Build(), {}, names);
    // An empty list would make the comparison below pass without checking a name.
    ASSERT_FALSE(names.empty());
    std::string expected = "local expected = {\n";
    // The expected names come from the same hierarchy the program uses and are written into the
    // source as Lua literals, so a new projection needs no change here. The script then checks
    // number, order and absence of duplicates, and that a second call gives the same list.
    for (const UTF8String& name : names) expected += LuaLiteral(name.s) + ",\n";
    expected += "}\n";
    const std::string source = expected +
                               "local got = get_unique_projection_names()\n"
                               "assert(#got == #expected, #got .. ' names')\n"
                               "local seen = {}\n"
                               "for i, name in ipairs(got) do\n"
                               "  assert(name == expected[i], name)\n"
                               "  assert(not seen[name], 'twice: ' .. name) seen[name] = true\n"
                               "end\n"
                               "local again = get_unique_projection_names()\n"
                               "for i = 1, #got do assert(again[i] == got[i]) end\n";
    EXPECT_EQ(RunScript(NewDocument(600, 400), source), Texts());
}

TEST_F(ScriptInterfaceTest, DocumentValuesAreDistinctButShareTheDocument) {
    // The size set through b is read through a, so a value must ask the document each time and not
    // keep a copy of its size. A false from getmetatable comes from a __metatable field, which by
    // Lua's rules also makes setmetatable raise an error.
    EXPECT_EQ(RunScript(NewDocument(600, 400),
                        "local a, b = document.get(), document.get()\n"
                        "assert(a ~= b)\n"
                        "b:set_size(700, 500)\n"
                        "local w, h = a:get_size()\n"
                        "assert(w == 700 and h == 500)\n"
                        "assert(a:is_drawing() == false)\n"
                        // The metatables are out of the script's reach.
                        "assert(getmetatable(a) == false and not pcall(setmetatable, a, {}))\n"),
              Texts());
}

// Takes the object away from a script in three ways: the value is emptied, the document closes
// while values of it are held, and it closes before the script fetches it again. The first two end
// with the text of a cancelled operation, the third without any text. In the first, __gc called
// with a number or with model_object must pass over the foreign value without an error.
TEST_F(ScriptInterfaceTest, ValuesWhoseObjectsAreGoneEndTheScript) {
    // A value emptied by its own "__gc": cancelled, and a second collection releases nothing.
    EXPECT_EQ(RunScript(NewDocument(600, 400),
                        "local d = document.get()\n"
                        "d.__gc(d) d.__gc(d) d.__gc(5) d.__gc(model_object)\n"
                        "d:get_size()\n"
                        "error('went on')\n"),
              Texts({"The operation was cancelled."}));

    // The document closed while the script holds its values. The script says it holds them by
    // resizing the document: closed before that, the script's first document.get would end it
    // without a message (as below), which a busy machine's late script thread met.
    auto model = NewDocument(600, 400);
    AddSquare(model, 'A', Rect2(10, 20, 60, 70));
    // A weak pointer, so that this check does not itself keep the document alive.
    std::weak_ptr<Model> watch = model;
    // The loop catches the first refused get_size and leaves with closed set. The item's
    // get_draw_rect is then the call that ends the run, which shows that page items lose their
    // object along with the document.
    Texts errors = RunScriptAndAct(model,
                                   "local d = document.get()\n"
                                   "local item = d:get_page_items()[1]\n"
                                   "d:set_size(601, 400)\n"
                                   "while not closed do sleep_milliseconds(10) closed = not pcall(d.get_size, d) end\n"
                                   "item:get_draw_rect()\n",
                                   [&] {
                                       // The width of 601 is the script's sign that it holds both
                                       // values; reading it needs the document, so the wait has to
                                       // come before the reset.
                                       EXPECT_TRUE(ScriptingTest::TickUntil([&] { return SizeOf(model).x == 601; }, 30));
                                       model.reset();
                                   });
    EXPECT_TRUE(watch.expired()) << "a script value kept the document alive";
    EXPECT_EQ(errors, Texts({"The operation was cancelled."}));

    // document.get once the document is gone ends the script without a message.
    model = NewDocument(600, 400);
    // If document.get returned nil instead of ending the run, the loop would finish and 'went on'
    // would be reported.
    errors = RunScriptAndAct(model,
                             "while document.get() do sleep_milliseconds(10) end\n"
                             "error('went on')\n",
                             [&] { model.reset(); });
    EXPECT_EQ(errors, Texts());
}

TEST_F(ScriptInterfaceTest, ArgumentErrorsAreTheInterpretersOwn) {
    struct Case {
        const char* source;
        const char* text;
    };
    // Called with a dot, the value is simply argument 1. Called with a colon, Lua leaves the value
    // out of the count, so the missing height, third of the arguments passed, is reported as #2. A
    // wrong value before the colon gets the "bad self" wording.
    const Case cases[] = {
        {"document.get().get_size(5)", "bad argument #1 to 'get_size' (lum.document expected, got number)"},
        {"local d = document.get() d:set_size(100)", "bad argument #2 to 'set_size' (number expected, got no value)"},
        {"document.get():place_test_map('x', 'Mercator', 0)",
         "bad argument #1 to 'place_test_map' (number expected, got string)"},
        {"local t = {get_size = document.get().get_size} t:get_size()",
         "calling 'get_size' on bad self (lum.document expected, got table)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const Texts errors = RunScript(NewDocument(600, 400), c.source);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("Script error: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.text), std::string::npos) << errors[0];
    }
}

TEST_F(ScriptInterfaceTest, EveryFunctionRefusesValuesItCannotTake) {
    // Each argument of each function that takes one, with each kind of value it must refuse: the
    // interpreter's argument error names the argument, and the document is left as it was.
    struct Argument {
        const char* call;  // "%" stands for the value
        const char* name;
        int position;  // as the error counts it, the value itself not counted
    };
    // Each argument is tried with each value of its kind, which gives 4 * 4 + 1 * 6 + 1 * 5 + 2 *
    // 7 = 41 runs in all.
    struct Kind {
        std::vector<Argument> arguments;
        std::vector<const char*> values;
        std::function<std::string(const std::string&)> expected;  // the reason, from the value's text
    };
    // How the error text prints each value, as the C library's printf does. The sign of a NaN
    // comes from the processor: on x86 0/0 gives a negative one. A number added to the kinds below
    // needs an entry here, since at() throws for an unknown key.
    const std::map<std::string, std::string> shown = {
        {"0/0", "-nan"}, {"-(0/0)", "nan"}, {"1/0", "inf"}, {"-1/0", "-inf"}, {"-1", "-1"}, {"2^31", "2147483648"},
        {"1e300", "1e+300"}, {"1.5", "1.5"}, {"65536", "65536"}, {"-0.5", "-0.5"}};
    // The refused values sit right at the edges where there is one: 2^31 is one more than
    // 2147483647, and 65536 one more than 65535. Fractions are refused and not rounded.
    const Kind kinds[] = {
        {{{"d:set_size(%, 500)", "set_size", 1}, {"d:set_size(500, %)", "set_size", 2},
          {"item:translate(%, 0)", "translate", 1}, {"item:translate(0, %)", "translate", 2}},
         {"0/0", "-(0/0)", "1/0", "-1/0"},
         [&](const std::string& v) { return "finite number expected, got " + shown.at(v); }},
        {{{"d:place_test_map(%, 'Mercator', 0)", "place_test_map", 1}},
         {"-1", "2^31", "1e300", "0/0", "1.5", "1/0"},
         [&](const std::string& v) { return "integer from 0 to 2147483647 expected, got " + shown.at(v); }},
        {{{"d:place_test_map(1, 'Mercator', %)", "place_test_map", 3}},
         {"-1", "65536", "-0.5", "0/0", "-1/0"},
         [&](const std::string& v) { return "integer from 0 to 65535 expected, got " + shown.at(v); }},
        {{{"d:place_label(%)", "place_label", 1}, {"d:place_test_map(1, %, 0)", "place_test_map", 2}},
         {// a byte that begins nothing, a lone continuation, an overlong NUL, a surrogate, beyond
          // U+10FFFF, a sequence cut short, a five-byte form
          "'\\255'", "'a\\128b'", "'\\192\\128'", "'\\237\\160\\128'", "'\\244\\144\\128\\128'",
          "'\\226\\130'", "'\\248\\136\\128\\128\\128'"},
         [](const std::string&) { return std::string("well-formed UTF-8 expected"); }},
    };
    const auto model = NewDocument(600, 400);
    AddSquare(model, 'A', Rect2(10, 20, 60, 70));
    const std::string before = Fingerprint(model);
    const std::size_t undoBefore = UndoCount(model);
    for (const Kind& kind : kinds) {
        for (const Argument& argument : kind.arguments) {
            for (const std::string value : kind.values) {
                std::string call = argument.call;
                // Puts the value in the place of the sign: "d:set_size(%, 500)" with "0/0" becomes
                // "d:set_size(0/0, 500)".
                call.replace(call.find('%'), 1, value);
                SCOPED_TRACE(call);
                const Texts errors =
                    RunScript(model, "local d = document.get() local item = d:get_page_items()[1] " + call);
                ASSERT_EQ(errors.size(), 1u);
                const std::string expected = "bad argument #" + std::to_string(argument.position) + " to '" +
                                             argument.name + "' (" + kind.expected(value) + ")";
                EXPECT_EQ(errors[0].rfind("Script error: ", 0), 0u) << errors[0];
                EXPECT_NE(errors[0].find(":1: " + expected), std::string::npos) << errors[0];
            }
        }
    }
    // Compared once after all the runs: none of the refused calls may have changed the document or
    // left an undo step.
    EXPECT_EQ(Fingerprint(model), before);
    EXPECT_EQ(UndoCount(model), undoBefore);

    // The values next to them are taken.
    EXPECT_EQ(RunScript(model,
                        "local d = document.get() local item = d:get_page_items()[1]\n"
                        "d:set_size(600.5, 400.25) item:translate(0.5, -0.25)\n"
                        "d:place_label('') d:place_label('a\\0b')\n"
                        "d:place_label('\\226\\130\\172 \\240\\157\\132\\158')\n"),
              Texts());
    // One step for the size, one for the move and three for the labels. An empty text, a plain
    // zero byte inside a text, and characters of three and four bytes are all accepted.
    EXPECT_EQ(UndoCount(model), undoBefore + 5);
}

TEST_F(ScriptInterfaceTest, TheValuesMetatablesAndMethodsAreOutOfReach) {
    // A script that reached either could give the values a "__gc" of its own, which would run
    // while the state closes, after the run has ended and out of Cancel's reach, or take theirs
    // away. The last line tries what once worked: a "__gc" that never returns, put into the
    // methods the values' "__index" led to. The run must end.
    const auto model = NewDocument(600, 400);
    AddSquare(model, 'A', Rect2(10, 20, 60, 70));
    // __gc can be read and called through a value, but assigning any field to a value must raise
    // an error, so it cannot be replaced there. The types keep their methods apart: a document has
    // no translate and an item no get_size. A finalizer that loops would keep the state from
    // closing, so it is part of the check that RunScript returns at all.
    EXPECT_EQ(RunScript(model,
                        "local d = document.get() local item = d:get_page_items()[1]\n"
                        "for _, value in ipairs({d, item}) do\n"
                        "  assert(getmetatable(value) == false and not pcall(setmetatable, value, {}))\n"
                        "  assert(value.__index == nil and value.__metatable == nil)\n"
                        "  assert(type(value.__gc) == 'function' and not pcall(function() value.extra = 1 end))\n"
                        "end\n"
                        "assert(d.get_size and item.translate and not d.translate and not item.get_size)\n"
                        "local methods = d.__index\n"
                        "if methods then methods.__gc = function() while true do end end end\n"),
              Texts());
}

// A page item whose bounds fail on the UI thread as `fail` says.
class FailingItem final : public LumPageItem {
public:
    void Write(PersistOStream&) override {}
    void Read(PersistIStream&) override {}
    // The script's get_draw_rect ends up here and not in DrawRect below, which never fails; the
    // expected texts of the test depend on that.
    Rect2 Bounds() override {
        fail();
        return Rect2(0, 0, 1, 1);
    }
    Rect2 DrawRect() override { return Rect2(0, 0, 1, 1); }
    bool HitTest(Vector2) override { return false; }
    void Translate(Vector2) override {}
    void Draw(const DrawContext&) override {}
    void RenderImage(LayerSink&) override {}
    bool GetResolution(double&) override { return false; }

    // Has to be set before the bounds are asked for, as calling an empty std::function throws
    // std::bad_function_call.
    std::function<void()> fail;
};

TEST_F(ScriptInterfaceTest, AFailureOnTheUIThreadReachesTheUserAsTheCrossThreadTable) {
    struct Case {
        const char* what;
        std::function<void()> fail;
        const char* text;
    };
    // The text of an exception goes through the message formatter without arguments: ^1 is
    // replaced by nothing, leaving two spaces, and ^^ becomes a single ^. An exception with an
    // empty text and a thrown int have no text to show, so each gets a fixed one.
    const Case cases[] = {
        {"its own text, through the formatter", [] { throw std::runtime_error("Bounds of ^1 lost, 100^^"); },
         "Bounds of  lost, 100^"},
        {"an empty text", [] { throw std::runtime_error(""); }, "Unrecorded exception - possibly out of memory"},
        {"not a standard exception", [] { throw 7; }, "Unknown exception (not a std::exception)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto model = NewDocument(600, 400);
        const auto item = ModelObjectFactory::Construct<FailingItem>(model, "FailingItem");
        {
            // The block ends the transaction before the run, so none of the test's own is open
            // when the script makes its calls.
            ModelTransaction transaction(model);
            item->SetOwner(TopGroup(model));
            transaction.Commit();
        }
        // Set only now that the item is in the document, so that the failure can come from the
        // script's call and not from adding the item.
        item->fail = c.fail;
        EXPECT_EQ(RunScript(model, "document.get():get_page_items()[1]:get_draw_rect() error('went on')"),
                  Texts({c.text}));
    }
}

TEST_F(ScriptInterfaceTest, AnObjectThatIsNoPageItemIsRefused) {
    const auto model = NewDocument(600, 400);
    try {
        LuaScripting::AsPageItem(model->GetRoot()->GetChild(1));  // the document preferences
        // Reached only if AsPageItem accepts the object. FAIL records the failure and returns from
        // the test, so it does not end up in the handler below.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Inappropriate object type for operation");
    }
}

TEST_F(ScriptInterfaceTest, ACancelledScriptLeavesEveryChangeWhole) {
    // The wide page gives the loop room: from the right edge at 60 there are 1940 moves of one
    // unit before the item meets the page's edge, which would end the script with a message.
    const auto model = NewDocument(2000, 400);
    const auto square = AddSquare(model, 'A', Rect2(10, 20, 60, 70));
    const std::size_t undoBefore = UndoCount(model);
    const Texts errors = RunScriptAndAct(model,
                                         "local item = document.get():get_page_items()[1]\n"
                                         "while true do item:translate(1, 0) end\n",
                                         [&] {
                                             // Cancelled amid the moves, once a few are done.
                                             ScriptingTest::TickUntil([&] { return UndoCount(model) >= undoBefore + 3; }, 30);
                                             // Nothing is ticked between the wait and this call,
                                             // so the script may be at any point of its next move
                                             // when the cancel comes.
                                             LuaScripting::CancelScript();
                                         });
    EXPECT_EQ(errors, Texts());
    // Each finished move is one undo step.
    const std::size_t moves = UndoCount(model) - undoBefore;
    EXPECT_GE(moves, 3u);
    // Each step moves the square by one unit, so three moves put its edges at 13 and 63. A move
    // that shifted the item without its undo step, or the other way round, would break the
    // equality; checking both edges also finds a rectangle changed on one side only.
    EXPECT_EQ(BoundsOf(square).x0, 10.0 + static_cast<double>(moves));
    EXPECT_EQ(BoundsOf(square).x1, 60.0 + static_cast<double>(moves));
}

}  // namespace
