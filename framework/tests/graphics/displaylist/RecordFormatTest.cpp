/*
 * Fixes the stored bytes of a recording and checks that a replay gives back the calls it was made
 * from. Recorded draws through a GraphicsPortRecorder into a new list and returns its bytes, which
 * are compared with records built by hand. In the other direction, a list is played into ports
 * that note what reaches them: text logs, matrices or opcode numbers. Together the two directions
 * tie each opcode to its call and its values.
 */
#include "DisplayListSupport.h"
#include "RegisteredSelfTests.h"

#include "graphics/logging/LoggingGraphicsPort.h"
#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(GraphicsPortRecorder, RegisteredSelfTestsPass) { ExpectRegisteredSelfTestsPass({"TestDisplayList", "TestGraphicsPortRecorder"}); }

Bytes Recorded(const std::function<void(IGraphicsPort&)>& draw) {
    auto list = std::make_shared<DisplayList>();
    {
        // The recorder must be gone before BytesOf reads the list, since a list being written
        // refuses readers.
        GraphicsPortRecorder recorder(list);
        draw(recorder);
    }
    return BytesOf(*list);
}

// The stored record of every operation, byte for byte, with the lengths the format fixes.
TEST(GraphicsPortRecorder, EveryRecordHasItsStoredBytes) {
    // `length` is a plain number beside `expected`, so a size mistake made alike in the Records
    // helper and in the recorder still shows.
    struct Case { std::function<void(IGraphicsPort&)> call; Records expected; std::size_t length; };
    // Tag and opcode take 4 bytes, a tagged float 6 and a tagged double 10, so the colour record
    // is 4 + 4 * 6 = 28. A text takes 22 bytes plus its characters: "blah" gives 4 + 20 + 26 = 50.
    // A float list takes 19 bytes plus 4 for each untagged element, so two dashes and the offset
    // give 4 + 27 + 6 = 37.
    const Case cases[] = {
        {[](IGraphicsPort& p) { p.set_source_rgba(0.1f, 0.2f, 0.3f, 0.4f); }, Records().Op(2).Float(0.1f).Float(0.2f).Float(0.3f).Float(0.4f), 28},
        {[](IGraphicsPort& p) { p.set_line_width(-1); }, Records().Op(3).Float(-1), 10},
        {[](IGraphicsPort& p) { p.move_to(1.5, -2); }, Records().Op(4).Double(1.5).Double(-2), 24},
        {[](IGraphicsPort& p) { p.line_to(3, 4); }, Records().Op(5).Double(3).Double(4), 24},
        {[](IGraphicsPort& p) { p.curve_to(1, 2, 3, 4, 5, 6); },
         Records().Op(6).Double(1).Double(2).Double(3).Double(4).Double(5).Double(6), 64},
        {[](IGraphicsPort& p) { p.stroke(); }, Records().Op(8), 4},
        {[](IGraphicsPort& p) { p.transform(GraphicsMatrix(2, 3, 4, 5, 6, 7)); },
         Records().Op(9).Tag(6).U8(0).Double(2).Double(3).Double(4).Double(5).Double(6).Double(7), 67},
        {[](IGraphicsPort& p) { p.save(); }, Records().Op(10), 4},
        {[](IGraphicsPort& p) { p.restore(); }, Records().Op(11), 4},
        {[](IGraphicsPort& p) { p.show_text(7, 8, UTF8String("blah")); },
         Records().Op(12).Double(7).Double(8).Text("blah"), 50},
        {[](IGraphicsPort& p) { p.show_text(7, 8, UTF8String()); }, Records().Op(12).Double(7).Double(8).Text(""), 46},
        {[](IGraphicsPort& p) { p.set_dashes({36.5f, 18.5f}, 9.5f); }, Records().Op(13).Floats({36.5f, 18.5f}).Float(9.5f), 37},
        {[](IGraphicsPort& p) { p.set_dashes({}, 0); }, Records().Op(13).Floats({}).Float(0), 29},
        {[](IGraphicsPort& p) { p.set_font_size(18); }, Records().Op(14).Float(18), 10},
        {[](IGraphicsPort& p) { p.set_font_face(UTF8String("Helvetica", 7)); }, Records().Op(15).Text("Helvetica", 7), 35},
        {[](IGraphicsPort& p) { p.fill(); }, Records().Op(16), 4},
        {[](IGraphicsPort& p) { p.begin_transparency_group(0.1f); }, Records().Op(17).Float(0.1f), 10},
        {[](IGraphicsPort& p) { p.end_transparency_group(); }, Records().Op(18), 4},
        {[](IGraphicsPort& p) { p.set_tracking(0.5f); }, Records().Op(19).Float(0.5f), 10},
    };
    for (const Case& c : cases) {
        const Bytes bytes = Recorded(c.call);
        // Byte 2 is the low byte of the opcode, right after the two-byte tag.
        EXPECT_EQ(bytes, c.expected.bytes()) << "opcode " << c.expected.bytes()[2];
        EXPECT_EQ(bytes.size(), c.length) << "opcode " << c.expected.bytes()[2];
    }
}

// The transform record leaves out what its flags imply; replay restores the matrix.
TEST(GraphicsPortRecorder, TransformRecordsCarryOnlyTheElementsTheirFlagsDoNotImply) {
    struct Case { GraphicsMatrix m; std::uint8_t flags; std::vector<double> written; };
    // Bits 5 down to 0 say that the six elements, in constructor order, are zero. Bit 7 says that
    // the first element is 1 and bit 6 that the fourth is. So (1, 0.5, 0, 0, 0, 1) sets bits 7, 3,
    // 2 and 1, which is 0x8E, and writes 0.5 and the last 1, because a 1 has a flag in those two
    // places only. NaN matches no flag and is written.
    const Case cases[] = {
        {GraphicsMatrix(1, 0, 0, 1, 0, 0), 0xDB, {}},
        {GraphicsMatrix(0, 0, 0, 0, 0, 0), 0x3F, {}},
        {GraphicsMatrix(2, 3, 4, 5, 6, 7), 0x00, {2, 3, 4, 5, 6, 7}},
        {GraphicsMatrix(2, 3, 4, 5, 0, 0), 0x03, {2, 3, 4, 5}},
        {GraphicsMatrix(1, 0, 0, 1, 30, -40), 0xD8, {30, -40}},
        {GraphicsMatrix(2, 0, 0, -3, 0, 0), 0x1B, {2, -3}},
        {GraphicsMatrix(0, 1, -1, 0, 0, 0), 0x27, {1, -1}},
        {GraphicsMatrix(1, 0.5, 0, 0, 0, 1), 0x8E, {0.5, 1}},
        {GraphicsMatrix(-0.0, -0.0, -0.0, -0.0, -0.0, -0.0), 0x3F, {}},
        {GraphicsMatrix(kNaN, 0, 0, 1, 0, kNaN), 0x5A, {kNaN, kNaN}},
    };
    for (const Case& c : cases) {
        Records expected;
        expected.Op(9).Tag(6).U8(c.flags);
        for (double v : c.written) expected.Double(v);
        const Bytes bytes = Recorded([&](IGraphicsPort& p) { p.transform(c.m); });
        EXPECT_EQ(bytes, expected.bytes()) << int(c.flags);
        // 4 bytes of tag and opcode, 2 of tag 6 and 1 of flags, then 10 for each element written:
        // 7 for the identity, 67 when nothing is implied.
        EXPECT_EQ(bytes.size(), 7 + 10 * c.written.size());

        // Played back: the same matrix, -0 coming back as +0, NaN as NaN.
        struct Matrices : public StringLogGraphicsPort {
            std::vector<GraphicsMatrix> seen;
            // Keeps the doubles themselves, so the comparison does not depend on how a log would
            // print them.
            void transform(const GraphicsMatrix& m) override { seen.push_back(m); }
        };
        auto target = std::make_shared<Matrices>();
        GraphicsPortRecorder::DangerousReplay(ListOf(bytes), target);
        // Has to stop the test on failure, as seen[0] is read below.
        ASSERT_EQ(target->seen.size(), 1u);
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < 2; ++i) {
                // -0.0 == 0 holds, so a negative zero is flagged as zero when written and its sign
                // is lost. The expected value is therefore +0, while NaN fails the comparison and
                // stays NaN.
                const double want = c.m[row][i] == 0 ? 0.0 : c.m[row][i];
                const double got = target->seen[0][row][i];
                // NaN does not equal itself and needs its own check. For zeros, == cannot tell -0
                // from +0, so the sign bit is tested as well.
                if (std::isnan(want)) EXPECT_TRUE(std::isnan(got));
                else EXPECT_TRUE(got == want && (want != 0 || !std::signbit(got))) << int(c.flags) << " " << row << i;
            }
    }
}

TEST(GraphicsPortRecorder, DefaultsAndCirclesAreRecordedAsTheirBasicCalls) {
    const auto opcodes = [](const Bytes& bytes) {
        std::vector<int> ops;
        auto list = ListOf(bytes);
        // Each override notes the opcode that the table of stored records gives for its call.
        // set_defaults and circle are not overridden, since they are expected to arrive as the
        // basic calls they consist of.
        struct Ops : public IGraphicsPort {
            std::vector<int>* out;
            void set_source_rgba(float, float, float, float) override { out->push_back(2); }
            void set_line_width(float) override { out->push_back(3); }
            void move_to(double, double) override { out->push_back(4); }
            void line_to(double, double) override { out->push_back(5); }
            void curve_to(double, double, double, double, double, double) override { out->push_back(6); }
            void stroke() override { out->push_back(8); }
            void transform(const GraphicsMatrix&) override { out->push_back(9); }
            void save() override { out->push_back(10); }
            void restore() override { out->push_back(11); }
            void begin_transparency_group(float) override { out->push_back(17); }
            void end_transparency_group() override { out->push_back(18); }
            void show_text(double, double, const UTF8String&) override { out->push_back(12); }
            void set_font_face(const UTF8String&) override { out->push_back(15); }
            void set_font_size(float) override { out->push_back(14); }
            void set_tracking(float) override { out->push_back(19); }
            void set_dashes(const std::vector<float>&, float) override { out->push_back(13); }
            void fill() override { out->push_back(16); }
        };
        auto target = std::make_shared<Ops>();
        // Must be set before the replay, because `out` has no initial value and each call writes
        // through it.
        target->out = &ops;
        GraphicsPortRecorder::DangerousReplay(list, target);
        return ops;
    };
    // Colour, line width, font face, font size and dashes, in that order. The order is part of the
    // stored bytes.
    EXPECT_EQ(opcodes(Recorded([](IGraphicsPort& p) { p.set_defaults(); })), (std::vector<int>{2, 3, 15, 14, 13}));
    // One move followed by four curves.
    EXPECT_EQ(opcodes(Recorded([](IGraphicsPort& p) { p.circle(1, 2, 3); })), (std::vector<int>{4, 6, 6, 6, 6}));
}

TEST(GraphicsPortRecorder, ReplayMakesTheSameCallsWithTheSameValues) {
    StringLogGraphicsPort direct;
    ScriptedDrawing(direct);
    auto replayed = std::make_shared<StringLogGraphicsPort>();
    GraphicsPortRecorder::DangerousReplay(ScriptedList(), replayed);
    EXPECT_EQ(replayed->GetLog().s, direct.GetLog().s);

    // Unchecked values pass unchanged: NaN, infinities, negative widths.
    auto odd = std::make_shared<DisplayList>();
    {
        GraphicsPortRecorder recorder(odd);
        recorder.set_line_width(-std::numeric_limits<float>::infinity());
        recorder.move_to(kNaN, std::numeric_limits<double>::max());
    }
    auto log = std::make_shared<StringLogGraphicsPort>();
    GraphicsPortRecorder::DangerousReplay(odd, log);
    // 26 characters cover the first line, 21 and its line break, and the four letters that open
    // the second.
    EXPECT_EQ(log->GetLog().s.substr(0, 26), "set_line_width (-inf)\nmove");
}

TEST(GraphicsPortRecorder, ReplayingAnEmptyListMakesNoCall) {
    auto log = std::make_shared<StringLogGraphicsPort>();
    GraphicsPortRecorder::DangerousReplay(std::make_shared<DisplayList>(), log);
    EXPECT_EQ(log->GetLog().s, "");
}

// A float list whose elements carry their own tags (a writer may set the flag byte) reads too.
TEST(GraphicsPortRecorder, DashListsWithTaggedElementsReplay) {
    Records bytes;
    // Same layout as the set_dashes record above, except that the byte after the count is 1 and
    // each element has its own tag. An element then takes 6 bytes instead of 4, so a reader that
    // ignored the flag would take a tag for part of a value.
    bytes.Op(13).Tag(1).Version().Tag(13).Raw(std::uint64_t(2)).Raw(std::uint8_t(1)).Float(1).Float(2.5f).Float(0);
    auto log = std::make_shared<StringLogGraphicsPort>();
    GraphicsPortRecorder::DangerousReplay(ListOf(bytes.bytes()), log);
    EXPECT_EQ(log->GetLog().s, "set_dashes ({1, 2.5}, 0.000000)\n");
}

TEST(GraphicsPortRecorder, PlayersAreFoundByOpcodeOnly) {
    for (std::uint16_t op : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}) EXPECT_NE(GraphicsPortRecorder::FindPlayer(op), nullptr) << op;
    // An opcode outside the table gives null, be it a gap in the numbering (7), just past the end
    // (20) or the largest 16-bit value. A new operation has to move its number from this list to
    // the one above.
    for (std::uint16_t op : {0, 1, 7, 20, 21, 0xFFFF}) EXPECT_EQ(GraphicsPortRecorder::FindPlayer(op), nullptr) << op;
}

}  // namespace
