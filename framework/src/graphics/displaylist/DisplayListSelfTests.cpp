// The display list's and the recorder's self-tests.

#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "graphics/logging/LoggingGraphicsPort.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/selftest/UnitTests.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// Whether `action` throws the display list's refusal.
template <class F>
bool Refused(F&& action) {
    // Any std::runtime_error counts as a refusal, whatever its message; an exception of another
    // type leaves the test as a failure of its own.
    try {
        action();
    } catch (const std::runtime_error&) {
        return true;
    }
    return false;
}

UTF8String ReadText(PersistIStream& in) {
    UTF8String text;
    in.ReadUTF8String(text);
    return text;
}

void TestDisplayList() {
    DisplayList a;
    {
        // The refused holders below throw from their constructors, so their destructors never run
        // and nothing is given back: this write stream stays the outstanding one.
        DisplayList::WriteStream write(a);
        UNIT_TEST_CHECK(Refused([&] { DisplayList::ReadStream read(a); }));
        UNIT_TEST_CHECK(Refused([&] { DisplayList::WriteStream second(a); }));
        write.get()->WriteUTF8String(UTF8String("hello"));
    }
    {
        // A second writer after the first has gone appends, so the list now holds "hello" and then
        // "there".
        DisplayList::WriteStream write(a);
        write.get()->WriteUTF8String(UTF8String("there"));
    }
    {
        // The reads of the two streams alternate, which shows that each keeps its own position:
        // one stream's progress must not move the other's.
        DisplayList::ReadStream first(a);
        DisplayList::ReadStream second(a);
        UNIT_TEST_CHECK(Refused([&] { DisplayList::WriteStream write(a); }));
        UNIT_TEST_CHECK(ReadText(*first.get()) == UTF8String("hello"));
        UNIT_TEST_CHECK(ReadText(*second.get()) == UTF8String("hello"));
        UNIT_TEST_CHECK(!first.get()->AtEnd() && !second.get()->AtEnd());
        UNIT_TEST_CHECK(ReadText(*first.get()) == UTF8String("there"));
        UNIT_TEST_CHECK(ReadText(*second.get()) == UTF8String("there"));
        UNIT_TEST_CHECK(first.get()->AtEnd() && second.get()->AtEnd());
    }

    // A saved into B, C loaded from B: C holds A's bytes.
    DisplayList b;
    {
        // The persisted form of A becomes the recorded content of B, so B starts with A's tag,
        // version and length, not with "hello".
        DisplayList::WriteStream write(b);
        a.Save(*write.get());
    }
    DisplayList c;
    {
        DisplayList::ReadStream fromB(b);
        c.Load(*fromB.get());
        // Load must take exactly the persisted form and leave no byte of it behind.
        UNIT_TEST_CHECK(fromB.get()->AtEnd());
    }
    {
        DisplayList::ReadStream read(c);
        UNIT_TEST_CHECK(ReadText(*read.get()) == UTF8String("hello"));
        UNIT_TEST_CHECK(ReadText(*read.get()) == UTF8String("there"));
        UNIT_TEST_CHECK(read.get()->AtEnd());
    }

    // Load and Save while writing; Load and Save while reading.
    {
        // Only C is in a forbidden state here: the reader is on B and the writer on A, so a
        // refusal can come only from C's own writer.
        DisplayList::WriteStream write(c);
        DisplayList::ReadStream fromB(b);
        DisplayList::WriteStream elsewhere(a);
        UNIT_TEST_CHECK(Refused([&] { c.Load(*fromB.get()); }));
        UNIT_TEST_CHECK(Refused([&] { c.Save(*elsewhere.get()); }));
    }
    {
        DisplayList::ReadStream read(c);
        // B's reader is made inside the action, so unwinding gives it back when Load throws.
        UNIT_TEST_CHECK(Refused([&] { DisplayList::ReadStream fromB(b); c.Load(*fromB.get()); }));
        // Saving reads C beside its open reader and is allowed; the bytes go behind A's two
        // strings.
        DisplayList::WriteStream write(a);
        c.Save(*write.get());
    }
}

void TestGraphicsPortRecorder() {
    auto list = std::make_shared<DisplayList>();
    StringLogGraphicsPort direct;
    {
        // The recorder's scope ends before the replay, because its write stream would make the
        // list refuse the replay's read stream.
        GraphicsPortRecorder recorder(list);
        for (IGraphicsPort* port : {static_cast<IGraphicsPort*>(&recorder), static_cast<IGraphicsPort*>(&direct)}) {
            port->set_source_rgba(0.1f, 0.2f, 0.3f, 0.4f);
            port->set_line_width(1);
            port->move_to(1, 2);
            port->line_to(3, 4);
            port->curve_to(1, 2, 3, 4, 5, 6);
            port->stroke();
            // The four matrices cover the flag cases: all six elements written, the two
            // translations left out (flags 0x03), all zero (0x3F alone), and the identity.
            port->transform(GraphicsMatrix(2, 3, 4, 5, 6, 7));
            port->transform(GraphicsMatrix(2, 3, 4, 5, 0, 0));
            port->transform(GraphicsMatrix(0, 0, 0, 0, 0, 0));
            port->transform(GraphicsMatrix(1, 0, 0, 1, 0, 0));
            port->save();
            port->restore();
            port->begin_transparency_group(0.1f);
            port->end_transparency_group();
            port->show_text(7, 8, UTF8String("blah"));
            port->set_font_size(18);
            port->set_font_face(UTF8String("Helvetica"));
            port->set_dashes({36.5f, 18.5f}, 9.5f);
        }
    }
    auto replayed = std::make_shared<StringLogGraphicsPort>();
    GraphicsPortRecorder::DangerousReplay(list, replayed);
    // The logs are compared as text, so a lost, reordered or altered call shows up as a
    // difference.
    if (direct.GetLog() != replayed->GetLog()) {
        std::printf("Direct:\n%s\n", direct.GetLog().c_str());
        std::printf("Replayed:\n%s\n", replayed->GetLog().c_str());
        Formatting::ThrowException("GraphicsPortRecorder::DangerousReplay mismatch.  See stdout for details");
    }
}

UnitTests::Register gTestDisplayList("TestDisplayList", TestDisplayList);
UnitTests::Register gTestGraphicsPortRecorder("TestGraphicsPortRecorder", TestGraphicsPortRecorder);

}  // namespace
