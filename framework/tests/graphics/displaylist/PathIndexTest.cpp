// The path index of a recording: which runs of records it lists with which bounds, what it leaves
// out, how it follows changes of the recording; and replay that passes over listed runs.

#include "DisplayListSupport.h"

#include "graphics/displaylist/PathIndex.h"
#include "graphics/port/NullGraphicsPort.h"
#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace {

using Span = DisplayListPathIndex::Span;

// Record sizes of the stored layout.
constexpr std::uint64_t kSetSource = 28, kSetWidth = 10, kNoDashes = 29, kMoveOrLine = 24, kEnd = 4;

std::shared_ptr<DisplayList> RecordOf(const std::function<void(IGraphicsPort&)>& draw) {
    auto list = std::make_shared<DisplayList>();
    {
        GraphicsPortRecorder recorder(list);
        draw(recorder);
    }
    return list;
}

// A polyline of `segments` segments from (x, y) stepping right by 1 and alternately up and down by
// `zig`.
void Polyline(IGraphicsPort& port, double x, double y, int segments, double zig = 0) {
    port.move_to(x, y);
    for (int i = 1; i <= segments; ++i) port.line_to(x + i, y + (i % 2 == 0 ? 0 : zig));
}

// A colour and solid lines: the checking port reports strokes without a dash style.
void Colour(IGraphicsPort& port) {
    port.set_source_rgba(0.2f, 0.4f, 0.6f, 1);
    port.set_dashes({}, 0);
}

TEST(PathIndex, AStrokedPathIsOneSpanOfItsRecordsWithItsInkBounds) {
    const auto list = RecordOf([](IGraphicsPort& port) {
        Colour(port);
        port.set_line_width(3);
        Polyline(port, 10, 20, 12, 5);
        port.stroke();
        Polyline(port, 100, -50, 12);
        port.fill();
    });
    const auto index = list->PathIndex();
    ASSERT_EQ(index->spans.size(), 2u);
    const std::uint64_t path = kMoveOrLine * 13 + kEnd;
    // The stroke's points widened by the whole line width.
    const Span& stroke = index->spans[0];
    EXPECT_EQ(stroke.begin, kSetSource + kNoDashes + kSetWidth);
    EXPECT_EQ(stroke.end, kSetSource + kNoDashes + kSetWidth + path);
    EXPECT_EQ(stroke.minX, 10 - 3);
    EXPECT_EQ(stroke.maxX, 22 + 3);
    EXPECT_EQ(stroke.minY, 20 - 3);
    EXPECT_EQ(stroke.maxY, 25 + 3);
    // The fill's points as they are.
    const Span& fill = index->spans[1];
    EXPECT_EQ(fill.begin, stroke.end);
    EXPECT_EQ(fill.end, stroke.end + path);
    EXPECT_EQ(fill.minX, 100);
    EXPECT_EQ(fill.maxX, 112);
    EXPECT_EQ(fill.minY, -50);
    EXPECT_EQ(fill.maxY, -50);
}

TEST(PathIndex, BoundsFollowTheTransformsInForce) {
    const auto list = RecordOf([](IGraphicsPort& port) {
        Colour(port);
        port.set_line_width(2);
        port.save();
        port.transform(GraphicsMatrix(0, 1, -1, 0, 1000, 0));  // a quarter turn, then 1000 right
        port.transform(GraphicsMatrix(2, 0, 0, 2, 0, 0));      // applied first: twice the size
        Polyline(port, 0, 0, 12);
        port.stroke();
        port.restore();
        Polyline(port, 0, 0, 12);
        port.fill();
    });
    const auto index = list->PathIndex();
    ASSERT_EQ(index->spans.size(), 2u);
    // (x, y) -> (2x, 2y) -> (-2y + 1000, 2x): x in [-2, 14], y in [-2, 2].
    const Span& turned = index->spans[0];
    EXPECT_DOUBLE_EQ(turned.minX, 996);
    EXPECT_DOUBLE_EQ(turned.maxX, 1004);
    EXPECT_DOUBLE_EQ(turned.minY, -4);
    EXPECT_DOUBLE_EQ(turned.maxY, 28);
    const Span& plain = index->spans[1];
    EXPECT_EQ(plain.minX, 0);
    EXPECT_EQ(plain.maxX, 12);
    EXPECT_EQ(plain.minY, 0);
    EXPECT_EQ(plain.maxY, 0);
}

// Short paths one after the other join until the run is long enough; any other record between
// them ends a run, and a run too short is left out.
TEST(PathIndex, ShortAdjacentPathsJoinAndOtherRecordsSplitThem) {
    const auto list = RecordOf([](IGraphicsPort& port) {
        Colour(port);
        port.set_line_width(1);
        for (int i = 0; i < 5; ++i) {  // 5 x 76 bytes: one run of four, then one left alone
            Polyline(port, 10 * i, 0, 2);
            port.stroke();
        }
        port.set_line_width(2);
        Polyline(port, 0, 0, 2);  // alone between two settings: too short
        port.stroke();
        port.set_line_width(1);
        Polyline(port, 0, 0, 20);
        port.stroke();
    });
    const auto index = list->PathIndex();
    const std::uint64_t shortPath = 3 * kMoveOrLine + kEnd, begin = kSetSource + kNoDashes + kSetWidth;
    ASSERT_EQ(index->spans.size(), 2u);
    EXPECT_EQ(index->spans[0].begin, begin);
    EXPECT_EQ(index->spans[0].end, begin + 4 * shortPath);
    EXPECT_EQ(index->spans[0].maxX, 32 + 1);
    const std::uint64_t last = begin + 5 * shortPath + kSetWidth + shortPath + kSetWidth;
    EXPECT_EQ(index->spans[1].begin, last);
    EXPECT_EQ(index->spans[1].end, last + 21 * kMoveOrLine + kEnd);
}

// The paths that may not be passed over: each case draws one long path that the index must leave
// out, between two that it lists.
TEST(PathIndex, PathsThatMustBePlayedAreLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(IGraphicsPort&)> path;
    };
    const Case cases[] = {
        {"a coordinate NaN", [&](IGraphicsPort& p) { Polyline(p, 0, 0, 12), p.line_to(nan, 1), p.stroke(); }},
        {"a coordinate infinite", [&](IGraphicsPort& p) { Polyline(p, 0, 0, 12), p.line_to(1e308 * 10, 1), p.stroke(); }},
        {"a transform inside the path",
         [](IGraphicsPort& p) { Polyline(p, 0, 0, 12), p.transform(GraphicsMatrix(2, 0, 0, 2, 0, 0)), p.line_to(1, 1), p.stroke(); }},
        {"text inside the path",
         [](IGraphicsPort& p) { Polyline(p, 0, 0, 12), p.show_text(0, 0, UTF8String("a")), p.line_to(1, 1), p.stroke(); }},
        {"a colour set inside the path",
         [](IGraphicsPort& p) { Polyline(p, 0, 0, 6), p.set_source_rgba(1, 0, 0, 1), Polyline(p, 0, 0, 6), p.stroke(); }},
        {"no move first", [](IGraphicsPort& p) { p.line_to(5, 5), Polyline(p, 0, 0, 12), p.stroke(); }},
        {"a singular transform",
         [](IGraphicsPort& p) { p.save(), p.transform(GraphicsMatrix(1, 1, 1, 1, 0, 0)), Polyline(p, 0, 0, 12), p.stroke(), p.restore(); }},
        {"an ill-conditioned transform",
         [](IGraphicsPort& p) { p.save(), p.transform(GraphicsMatrix(1e5, 0, 0, 1e-5, 0, 0)), Polyline(p, 0, 0, 12), p.stroke(), p.restore(); }},
        {"a NaN line width",
         [&](IGraphicsPort& p) { p.set_line_width(static_cast<float>(nan)), Polyline(p, 0, 0, 12), p.stroke(), p.set_line_width(1); }},
        {"a negative line width",
         [](IGraphicsPort& p) { p.set_line_width(-2), Polyline(p, 0, 0, 12), p.stroke(), p.set_line_width(1); }},
        {"a NaN dash offset",
         [&](IGraphicsPort& p) { p.set_dashes({1, 2}, static_cast<float>(nan)), Polyline(p, 0, 0, 12), p.stroke(), p.set_dashes({}, 0); }},
    };
    for (const Case& c : cases) {
        const auto list = RecordOf([&](IGraphicsPort& port) {
            port.set_defaults();
            Polyline(port, 0, 0, 12);
            port.stroke();
            port.set_line_width(1);
            c.path(port);
            port.set_line_width(1);
            Polyline(port, 0, 0, 12);
            port.fill();
        });
        const auto index = list->PathIndex();
        EXPECT_EQ(index->spans.size(), 2u) << c.name;
    }
    // Drawn before any colour (or, for a stroke, any line width) was set: the checking port
    // reports those, so they are played.
    const auto unset = RecordOf([](IGraphicsPort& port) {
        port.set_line_width(1);
        Polyline(port, 0, 0, 12);
        port.fill();
        Colour(port);
        Polyline(port, 0, 0, 12);
        port.fill();
    });
    EXPECT_EQ(unset->PathIndex()->spans.size(), 1u);
    const auto noWidth = RecordOf([](IGraphicsPort& port) {
        Colour(port);
        Polyline(port, 0, 0, 12);
        port.stroke();
        Polyline(port, 0, 0, 12);
        port.fill();
    });
    ASSERT_EQ(noWidth->PathIndex()->spans.size(), 1u);
    EXPECT_EQ(noWidth->PathIndex()->spans[0].begin, kSetSource + kNoDashes + 13 * kMoveOrLine + kEnd);
}

// After text, cairo's current point is where the text ended until a path is drawn; a later path
// that starts without a move continues from there only if the paths in between were not drawn.
// Those paths are therefore played; the ones before the text stay listed.
TEST(PathIndex, PathsAfterTextBeforeAPathWithoutAMoveArePlayed) {
    const auto list = RecordOf([](IGraphicsPort& port) {
        port.set_defaults();
        Polyline(port, 0, 0, 12);
        port.stroke();
        port.show_text(5, 5, UTF8String("label"));
        Polyline(port, 0, 0, 12);
        port.stroke();
        Polyline(port, 0, 0, 12);
        port.fill();
        port.line_to(30, 30);  // no move
        port.line_to(40, 30);
        port.stroke();
        Polyline(port, 0, 0, 12);
        port.stroke();
    });
    const auto index = list->PathIndex();
    ASSERT_EQ(index->spans.size(), 2u);
    EXPECT_LT(index->spans[0].begin, index->spans[1].begin);
    const std::uint64_t size = BytesOf(*list).size();
    EXPECT_EQ(index->spans[1].end, size);  // the last path
    // Without the text, every complete path after the first stays listed.
    const auto noText = RecordOf([](IGraphicsPort& port) {
        port.set_defaults();
        Polyline(port, 0, 0, 12);
        port.stroke();
        port.line_to(30, 30);
        port.line_to(40, 30);
        port.stroke();
        Polyline(port, 0, 0, 12);
        port.stroke();
    });
    EXPECT_EQ(noText->PathIndex()->spans.size(), 2u);
}

TEST(PathIndex, ARecordingDamagedPartWayIsIndexedUpToTheDamage) {
    const auto list = RecordOf([](IGraphicsPort& port) {
        port.set_defaults();
        Polyline(port, 0, 0, 12);
        port.stroke();
    });
    {
        DisplayList::WriteStream write(*list);
        write.get()->WriteUInt16(7);  // an opcode without a player
    }
    EXPECT_EQ(list->PathIndex()->spans.size(), 1u);
    const Bytes bytes = BytesOf(*list);
    const auto cut = ListOf(Bytes(bytes.begin(), bytes.end() - 50));
    EXPECT_EQ(cut->PathIndex()->spans.size(), 0u);
}

// The index is made once for the recording as it is and made again after it changed.
TEST(PathIndex, IsKeptUntilTheRecordingChanges) {
    const auto list = RecordOf([](IGraphicsPort& port) {
        port.set_defaults();
        Polyline(port, 0, 0, 12);
        port.stroke();
    });
    const auto first = list->PathIndex();
    EXPECT_EQ(list->PathIndex(), first);
    {
        GraphicsPortRecorder more(list);
        Polyline(more, 50, 0, 12);
        more.fill();
        EXPECT_THROW(list->PathIndex(), std::runtime_error);  // refused while being written
    }
    const auto second = list->PathIndex();
    EXPECT_NE(second, first);
    ASSERT_EQ(second->spans.size(), 2u);
    EXPECT_EQ(second->spans[1].maxX, 62);
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        RecordOf([](IGraphicsPort& port) { port.set_defaults(); })->Save(out);
    }
    PersistMemIStream in(buffer);
    list->Load(in);
    EXPECT_TRUE(list->PathIndex()->spans.empty());
}

// Counts the moves a replay makes and logs the colours set.
class MoveCounter : public NullGraphicsPort {
public:
    int moves = 0;
    std::vector<float> reds;
    void move_to(double, double) override { ++moves; }
    void set_source_rgba(float red, float, float, float) override { reds.push_back(red); }
};

// Passing over spans: the chosen paths make no call, everything else plays in order, also
// across the read stream's buffer (a recording of several hundred kilobytes).
TEST(ReplayPassingOver, PassesOverTheChosenSpansAndPlaysTheRest) {
    constexpr int kPaths = 600;
    const auto list = RecordOf([](IGraphicsPort& port) {
        port.set_defaults();
        for (int i = 0; i < kPaths; ++i) {
            port.set_source_rgba(static_cast<float>(i) / kPaths, 0, 0, 1);
            Polyline(port, 100.0 * i, 0, 20 + i % 7);
            port.stroke();
        }
    });
    ASSERT_GT(BytesOf(*list).size(), 3 * DisplayListReadStream::kBufferSize);
    const auto index = list->PathIndex();
    ASSERT_EQ(index->spans.size(), std::size_t{kPaths});
    for (const int every : {1, 2, 3, 7, kPaths + 1}) {
        auto counter = std::make_shared<MoveCounter>();
        int passed = 0;
        GraphicsPortRecorder::ReplayPassingOver(list, counter, *index, [&](const Span& span) {
            const bool pass = static_cast<int>(span.minX / 100 + 0.5) % every == 0;
            passed += pass;
            return pass;
        });
        EXPECT_EQ(counter->moves, kPaths - passed) << every;
        ASSERT_EQ(counter->reds.size(), std::size_t{kPaths} + 1) << every;  // every colour, in order
        for (int i = 0; i < kPaths; ++i) EXPECT_EQ(counter->reds[i + 1], static_cast<float>(i) / kPaths);
    }
}

// An index describes one recording as it was: kept across a change of the list, or played with
// another list, it passes over nothing.
TEST(ReplayPassingOver, AnIndexOfAnotherRecordingPassesOverNothing) {
    const auto draw = [](IGraphicsPort& port) {
        port.set_defaults();
        for (int i = 0; i < 4; ++i) {
            Polyline(port, 100.0 * i, 0, 20);
            port.stroke();
        }
    };
    const auto list = RecordOf(draw), twin = RecordOf(draw);
    const auto index = list->PathIndex();
    ASSERT_EQ(index->spans.size(), 4u);
    const auto moves = [&](const std::shared_ptr<DisplayList>& played, const DisplayListPathIndex& with) {
        auto counter = std::make_shared<MoveCounter>();
        GraphicsPortRecorder::ReplayPassingOver(played, counter, with, [](const Span&) { return true; });
        return counter->moves;
    };
    EXPECT_TRUE(list->IsIndexedBy(*index));
    EXPECT_EQ(moves(list, *index), 0);
    EXPECT_FALSE(twin->IsIndexedBy(*index));
    EXPECT_EQ(moves(twin, *index), 4);
    {
        GraphicsPortRecorder more(list);
        Polyline(more, 0, 50, 20);
        more.stroke();
    }
    EXPECT_FALSE(list->IsIndexedBy(*index));
    EXPECT_EQ(moves(list, *index), 5);
    EXPECT_EQ(moves(list, *list->PathIndex()), 0);
}

}  // namespace
