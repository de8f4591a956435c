// The optimizing recorder: what reaches the display list is what the optimizing port lets through,
// and the list can be saved only once the port is gone.

#include "../displaylist/DisplayListSupport.h"
#include "ExceptionText.h"

#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "graphics/logging/LoggingGraphicsPort.h"
#include "graphics/optimizing/OptimizingGraphicsPortRecorder.h"

#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Played(const std::shared_ptr<DisplayList>& list) {
    auto log = std::make_shared<StringLogGraphicsPort>();
    GraphicsPortRecorder::DangerousReplay(list, log);
    return log->GetLog().s;
}

TEST(OptimizingGraphicsPortRecorder, RecordsOnlyTheCallsThatHaveAnEffect) {
    auto list = std::make_shared<DisplayList>();
    {
        OptimizingGraphicsPortRecorder port(list);
        port.set_defaults();
        port.set_line_width(1);  // the default already
        port.set_line_width(2);
        port.set_line_width(2);
        port.save();
        port.transform(GraphicsMatrix(1, 0, 0, 1, 5, 7));  // folded into the points
        port.move_to(0, 0);
        port.move_to(1, 1);  // a move without a segment is dropped
        port.line_to(3, 1);
        port.line_to(3, 1);  // zero length
        port.stroke();
        port.restore();
        port.begin_transparency_group(0.5f);  // empty: never recorded
        port.end_transparency_group();
    }
    const std::string played = Played(list);
    // The defaults are recorded once (the port starts from an undefined state); repeats are not.
    EXPECT_EQ(played.find("set_line_width (1.0"), played.rfind("set_line_width (1.0")) << played;
    EXPECT_EQ(played.find("set_line_width (2.0"), played.rfind("set_line_width (2.0")) << played;
    EXPECT_NE(played.find("move_to (6.000000, 8.000000)\nline_to (8.000000, 8.000000)\nstroke()"), std::string::npos)
        << played;
    EXPECT_EQ(played.find("transform"), std::string::npos) << played;
    EXPECT_EQ(played.find("transparency"), std::string::npos) << played;
}

TEST(OptimizingGraphicsPortRecorder, TheListIsSavedOnlyAfterThePortIsGone) {
    auto list = std::make_shared<DisplayList>();
    auto port = std::make_shared<OptimizingGraphicsPortRecorder>(list);
    port->set_defaults();
    port->move_to(0, 0);
    port->line_to(1, 1);
    port->stroke();
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        EXPECT_EQ(TextOf([&] { list->Save(out); }),
                  "You may not save a DisplayList while there is an outstanding write stream");
    }
    port.reset();
    PersistMemOStream out(buffer);
    EXPECT_EQ(TextOf([&] { list->Save(out); }), "no error");
    EXPECT_NE(Played(list).find("line_to (1.000000, 1.000000)"), std::string::npos);
}

// lines_to must record exactly the bytes of the same points given to line_to one by one, with
// the port's filtering (held moves, zero-length segments, folded translations) and across the
// recorder's runs of records.
TEST(OptimizingGraphicsPortRecorder, LinesToRecordsTheBytesOfLineToPointByPoint) {
    std::vector<Vector2> longLine;
    for (int i = 0; i < 700; ++i) longLine.push_back(Vector2(i / 3, (i / 3) % 2));  // each point three times
    struct Step { bool move; std::vector<Vector2> points; };
    struct Case { const char* name; std::vector<Step> steps; };
    const std::vector<Case> cases = {
        {"plain", {{true, {{0, 0}}}, {false, {{1, 0}, {1, 1}, {0, 1}}}}},
        {"zero length inside and at the start", {{true, {{2, 2}}}, {false, {{2, 2}, {3, 2}, {3, 2}, {3, 4}}}}},
        {"nothing passes: the move stays held", {{true, {{5, 5}}}, {false, {{5, 5}, {5, 5}}}}},
        {"a later move replaces a held one", {{true, {{0, 0}}}, {true, {{9, 9}}}, {false, {{9, 9}, {8, 8}}}}},
        {"a second subpath after a passed one", {{true, {{0, 0}}}, {false, {{1, 1}}}, {true, {{4, 0}}}, {false, {{4, 1}, {5, 1}}}}},
        {"two batches in a row", {{true, {{0, 0}}}, {false, {{1, 0}}}, {false, {{1, 0}, {2, 0}}}}},
        {"empty batch", {{true, {{0, 0}}}, {false, {}}, {false, {{1, 0}}}}},
        {"longer than a run of records", {{true, {{-1, -1}}}, {false, longLine}}},
    };
    for (const bool translated : {false, true}) {
        for (const Case& c : cases) {
            const auto record = [&](bool batched) {
                auto list = std::make_shared<DisplayList>();
                {
                    OptimizingGraphicsPortRecorder port(list);
                    port.set_defaults();
                    if (translated) port.transform(GraphicsMatrix(1, 0, 0, 1, 0.25, -3));
                    for (const Step& step : c.steps) {
                        if (step.move) port.move_to(step.points[0].x, step.points[0].y);
                        else if (batched) port.lines_to(step.points);
                        else
                            for (const Vector2& p : step.points) port.line_to(p.x, p.y);
                    }
                    port.stroke();
                }
                return BytesOf(*list);
            };
            EXPECT_EQ(record(true), record(false)) << c.name << (translated ? ", translated" : "");
        }
    }
}

TEST(OptimizingGraphicsPortRecorder, ASecondWriterIsRefusedAndNoPortExists) {
    auto list = std::make_shared<DisplayList>();
    OptimizingGraphicsPortRecorder first(list);
    EXPECT_NE(TextOf([&] { OptimizingGraphicsPortRecorder second(list); }), "no error");
}

}  // namespace
