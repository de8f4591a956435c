#pragma once
// What the display-list tests share: record bytes spelled out field by field, lists made from
// given bytes, the bytes a list holds, and a scripted drawing that uses every record type.

#include "StreamFixture.h"

#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "graphics/port/IGraphicsPort.h"

#include <memory>
#include <vector>

// Display-list records in a typed stream, spelled out from the stored layout.
class Records : public StreamFixture<Records> {
public:
    Records& Op(std::uint16_t opcode) { return U16(opcode); }
    Records& Float(float v) { return Tag(13).Raw(v); }
    Records& U64(std::uint64_t v) { return Tag(12).Raw(v); }
    // Tag 1, version, element tag 13, raw count, elements-tagged byte 0, raw floats.
    Records& Floats(const std::vector<float>& v) {
        Tag(1).Version().Tag(13).Raw(static_cast<std::uint64_t>(v.size())).Raw(std::uint8_t(0));
        for (float f : v) Raw(f);
        return *this;
    }
};

using Bytes = std::vector<std::uint8_t>;

// A list holding exactly `bytes`, written raw through its write stream.
inline std::shared_ptr<DisplayList> ListOf(const Bytes& bytes) {
    auto list = std::make_shared<DisplayList>();
    DisplayList::WriteStream write(*list);
    write.get()->WriteBytes(bytes.data(), bytes.size());
    return list;
}

// Everything the list holds, read through a read stream.
inline Bytes BytesOf(DisplayList& list) {
    DisplayList::ReadStream read(list);
    Bytes bytes(static_cast<std::size_t>(read.get()->BytesAvailable()));
    read.get()->ReadBytes(bytes.data(), bytes.size());
    return bytes;
}

// Every record type, with texts, dashes and each kind of transform record.
inline void ScriptedDrawing(IGraphicsPort& p) {
    p.set_defaults();
    p.set_source_rgba(0.1f, 0.2f, 0.3f, 0.4f);
    p.set_line_width(2.5f);
    p.set_tracking(0.25f);
    p.save();
    p.transform(GraphicsMatrix(1, 0, 0, 1, 30, -40));
    p.transform(GraphicsMatrix(2, 0, 0, -2, 0, 0));
    p.transform(GraphicsMatrix(0.5, 0.25, -0.25, 0.5, 1, 2));
    p.move_to(1, 2);
    p.line_to(3, 4);
    p.curve_to(1, 2, 3, 4, 5, 6);
    p.stroke();
    p.circle(10, 10, 5);
    p.fill();
    p.restore();
    p.begin_transparency_group(0.5f);
    p.set_dashes({36.5f, 18.5f}, 9.5f);
    p.set_font_face(UTF8String("Times-Roman"));
    p.set_font_size(18);
    p.show_text(7, 8, UTF8String("Caf\xc3\xa9 \"quoted\""));
    p.show_text(9, 10, UTF8String());
    p.end_transparency_group();
}

inline std::shared_ptr<DisplayList> ScriptedList() {
    auto list = std::make_shared<DisplayList>();
    {
        GraphicsPortRecorder recorder(list);
        ScriptedDrawing(recorder);
    }
    return list;
}
