// The optimizing recorder: what reaches the display list is what the optimizing port lets through,
// and the list can be saved only once the port is gone.

#include "ExceptionText.h"

#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "graphics/logging/LoggingGraphicsPort.h"
#include "graphics/optimizing/OptimizingGraphicsPortRecorder.h"

#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

TEST(OptimizingGraphicsPortRecorder, ASecondWriterIsRefusedAndNoPortExists) {
    auto list = std::make_shared<DisplayList>();
    OptimizingGraphicsPortRecorder first(list);
    EXPECT_NE(TextOf([&] { OptimizingGraphicsPortRecorder second(list); }), "no error");
}

}  // namespace
