#include "graphics/displaylist/GraphicsPortRecorder.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/threads/Cancellation.h"

#include <vector>

GraphicsPortRecorder::GraphicsPortRecorder(std::shared_ptr<DisplayList> list)
    : fList(std::move(list)), fWrite(*fList), fStream(fWrite.get()) {}

GraphicsPortRecorder::~GraphicsPortRecorder() = default;

void GraphicsPortRecorder::set_source_rgba(float red, float green, float blue, float alpha) {
    fStream->WriteUInt16(kSetSourceRGBA).WriteFloat(red).WriteFloat(green).WriteFloat(blue).WriteFloat(alpha);
}
void GraphicsPortRecorder::set_line_width(float width) { fStream->WriteUInt16(kSetLineWidth).WriteFloat(width); }
void GraphicsPortRecorder::move_to(double x, double y) { fStream->WriteUInt16(kMoveTo).WriteDouble(x).WriteDouble(y); }
void GraphicsPortRecorder::line_to(double x, double y) { fStream->WriteUInt16(kLineTo).WriteDouble(x).WriteDouble(y); }
void GraphicsPortRecorder::curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
    fStream->WriteUInt16(kCurveTo).WriteDouble(x1).WriteDouble(y1).WriteDouble(x2).WriteDouble(y2).WriteDouble(x3).WriteDouble(y3);
}
void GraphicsPortRecorder::stroke() { fStream->WriteUInt16(kStroke); }

void GraphicsPortRecorder::transform(const GraphicsMatrix& m) {
    const double a = m[0].x, b = m[0].y, c = m[1].x, d = m[1].y, tx = m[2].x, ty = m[2].y;
    std::uint8_t flags = 0;
    if (a == 1) flags |= kAIsOne;
    if (d == 1) flags |= kDIsOne;
    if (a == 0) flags |= kAIsZero;
    if (b == 0) flags |= kBIsZero;
    if (c == 0) flags |= kCIsZero;
    if (d == 0) flags |= kDIsZero;
    if (tx == 0) flags |= kTxIsZero;
    if (ty == 0) flags |= kTyIsZero;
    fStream->WriteUInt16(kTransform).WriteUInt8(flags);
    if (!(flags & (kAIsOne | kAIsZero))) fStream->WriteDouble(a);
    if (!(flags & kBIsZero)) fStream->WriteDouble(b);
    if (!(flags & kCIsZero)) fStream->WriteDouble(c);
    if (!(flags & (kDIsOne | kDIsZero))) fStream->WriteDouble(d);
    if (!(flags & kTxIsZero)) fStream->WriteDouble(tx);
    if (!(flags & kTyIsZero)) fStream->WriteDouble(ty);
}

void GraphicsPortRecorder::save() { fStream->WriteUInt16(kSave); }
void GraphicsPortRecorder::restore() { fStream->WriteUInt16(kRestore); }
void GraphicsPortRecorder::begin_transparency_group(float alpha) {
    fStream->WriteUInt16(kBeginTransparencyGroup).WriteFloat(alpha);
}
void GraphicsPortRecorder::end_transparency_group() { fStream->WriteUInt16(kEndTransparencyGroup); }
void GraphicsPortRecorder::show_text(double x, double y, const UTF8String& text) {
    fStream->WriteUInt16(kShowText).WriteDouble(x).WriteDouble(y).WriteUTF8String(text);
}
void GraphicsPortRecorder::set_font_face(const UTF8String& face) { fStream->WriteUInt16(kSetFontFace).WriteUTF8String(face); }
void GraphicsPortRecorder::set_font_size(float size) { fStream->WriteUInt16(kSetFontSize).WriteFloat(size); }
void GraphicsPortRecorder::set_tracking(float tracking) { fStream->WriteUInt16(kSetTracking).WriteFloat(tracking); }
void GraphicsPortRecorder::set_dashes(const std::vector<float>& dashes_points, float offset_points) {
    fStream->WriteUInt16(kSetDashes).WriteVector(dashes_points).WriteFloat(offset_points);
}
void GraphicsPortRecorder::fill() { fStream->WriteUInt16(kFill); }

void GraphicsPortRecorder::RegisterPlayer(std::uint16_t opcode, DisplayListPlayer player) {
    if (sPlayers.size() <= opcode) sPlayers.resize(opcode + 1u, nullptr);
    sPlayers[opcode] = player;
}

namespace {

// Reads one record's opcode and plays the record into `target`.
void PlayRecord(PersistIStream& in, const std::shared_ptr<IGraphicsPort>& target) {
    std::uint16_t opcode = 0;
    in.ReadUInt16(opcode);
    const DisplayListPlayer player = GraphicsPortRecorder::FindPlayer(opcode);
    if (!player)
        throw Formatting::Exception(
            "Unknown operation in display list.  You may need a newer version of Lumora to use this file.");
    player(in, target);
}

}  // namespace

void GraphicsPortRecorder::DangerousReplay(const std::shared_ptr<DisplayList>& list,
                                           const std::shared_ptr<IGraphicsPort>& target) {
    DisplayList::ReadStream holder(*list);
    PersistIStream& in = *holder.get();
    // The calling thread's own flag, looked up once: the loop tests it after every record.
    const CancelFlag* cancel = CurrentCancelFlag();
    if (cancel->load(std::memory_order_relaxed) != 0) ThrowCancelled();
    while (in.HasBufferedBytes() || !in.AtEnd()) {
        PlayRecord(in, target);
        if (cancel->load(std::memory_order_relaxed) != 0) ThrowCancelled();
    }
}

void GraphicsPortRecorder::ReplayPassingOver(const std::shared_ptr<DisplayList>& list,
                                             const std::shared_ptr<IGraphicsPort>& target, const DisplayListPathIndex& index,
                                             const std::function<bool(const DisplayListPathIndex::Span&)>& passOver) {
    DisplayList::ReadStream holder(*list);
    auto& in = static_cast<DisplayListReadStream&>(*holder.get());
    const CancelFlag* cancel = CurrentCancelFlag();
    if (cancel->load(std::memory_order_relaxed) != 0) ThrowCancelled();
    // Asked while the stream is out, so that no change can come before the replay ends; an index
    // of another recording passes over nothing.
    const bool current = list->IsIndexedBy(index);
    const auto* next = index.spans.data();
    const auto* const last = current ? next + index.spans.size() : next;
    // The start of the next span to judge; past the end when there is none.
    std::uint64_t nextBegin = next != last ? next->begin : UINT64_MAX;
    while (in.HasBufferedBytes() || !in.AtEnd()) {
        if (in.Position() == nextBegin) {
            if (passOver(*next)) in.SkipTo(next->end);
            nextBegin = ++next != last ? next->begin : UINT64_MAX;
            if (in.Position() == next[-1].end) {
                if (cancel->load(std::memory_order_relaxed) != 0) ThrowCancelled();
                continue;
            }
        }
        PlayRecord(in, target);
        if (cancel->load(std::memory_order_relaxed) != 0) ThrowCancelled();
    }
}

// ---- the players of the seventeen records ----

namespace {

float Float(PersistIStream& in) {
    float v = 0;
    in.ReadFloat(v);
    return v;
}

double Double(PersistIStream& in) {
    double v = 0;
    in.ReadDouble(v);
    return v;
}

using Target = const std::shared_ptr<IGraphicsPort>&;

void PlaySetSourceRGBA(PersistIStream& in, Target port) {
    const float r = Float(in), g = Float(in), b = Float(in), a = Float(in);
    port->set_source_rgba(r, g, b, a);
}
void PlaySetLineWidth(PersistIStream& in, Target port) { port->set_line_width(Float(in)); }
void PlayMoveTo(PersistIStream& in, Target port) {
    const double x = Double(in), y = Double(in);
    port->move_to(x, y);
}
void PlayLineTo(PersistIStream& in, Target port) {
    const double x = Double(in), y = Double(in);
    port->line_to(x, y);
}
void PlayCurveTo(PersistIStream& in, Target port) {
    const double x1 = Double(in), y1 = Double(in), x2 = Double(in), y2 = Double(in), x3 = Double(in), y3 = Double(in);
    port->curve_to(x1, y1, x2, y2, x3, y3);
}
void PlayStroke(PersistIStream&, Target port) { port->stroke(); }

void PlayTransform(PersistIStream& in, Target port) {
    using R = GraphicsPortRecorder;
    std::uint8_t flags = 0;
    in.ReadUInt8(flags);
    double a = (flags & R::kAIsOne) ? 1 : 0, b = 0, c = 0, d = (flags & R::kDIsOne) ? 1 : 0, tx = 0, ty = 0;
    if (!(flags & (R::kAIsOne | R::kAIsZero))) a = Double(in);
    if (!(flags & R::kBIsZero)) b = Double(in);
    if (!(flags & R::kCIsZero)) c = Double(in);
    if (!(flags & (R::kDIsOne | R::kDIsZero))) d = Double(in);
    if (!(flags & R::kTxIsZero)) tx = Double(in);
    if (!(flags & R::kTyIsZero)) ty = Double(in);
    port->transform(GraphicsMatrix(a, b, c, d, tx, ty));
}

void PlaySave(PersistIStream&, Target port) { port->save(); }
void PlayRestore(PersistIStream&, Target port) { port->restore(); }
void PlayShowText(PersistIStream& in, Target port) {
    const double x = Double(in), y = Double(in);
    UTF8String text;
    in.ReadUTF8String(text);
    port->show_text(x, y, text);
}
void PlaySetDashes(PersistIStream& in, Target port) {
    std::vector<float> dashes;
    in.ReadVector(dashes);
    const float offset = Float(in);
    port->set_dashes(dashes, offset);
}
void PlaySetFontSize(PersistIStream& in, Target port) { port->set_font_size(Float(in)); }
void PlaySetFontFace(PersistIStream& in, Target port) {
    UTF8String face;
    in.ReadUTF8String(face);
    port->set_font_face(face);
}
void PlayFill(PersistIStream&, Target port) { port->fill(); }
void PlayBeginTransparencyGroup(PersistIStream& in, Target port) { port->begin_transparency_group(Float(in)); }
void PlayEndTransparencyGroup(PersistIStream&, Target port) { port->end_transparency_group(); }
void PlaySetTracking(PersistIStream& in, Target port) { port->set_tracking(Float(in)); }

struct RegisterPlayers {
    RegisterPlayers() {
        using R = GraphicsPortRecorder;
        R::RegisterPlayer(R::kSetSourceRGBA, PlaySetSourceRGBA);
        R::RegisterPlayer(R::kSetLineWidth, PlaySetLineWidth);
        R::RegisterPlayer(R::kMoveTo, PlayMoveTo);
        R::RegisterPlayer(R::kLineTo, PlayLineTo);
        R::RegisterPlayer(R::kCurveTo, PlayCurveTo);
        R::RegisterPlayer(R::kStroke, PlayStroke);
        R::RegisterPlayer(R::kTransform, PlayTransform);
        R::RegisterPlayer(R::kSave, PlaySave);
        R::RegisterPlayer(R::kRestore, PlayRestore);
        R::RegisterPlayer(R::kShowText, PlayShowText);
        R::RegisterPlayer(R::kSetDashes, PlaySetDashes);
        R::RegisterPlayer(R::kSetFontSize, PlaySetFontSize);
        R::RegisterPlayer(R::kSetFontFace, PlaySetFontFace);
        R::RegisterPlayer(R::kFill, PlayFill);
        R::RegisterPlayer(R::kBeginTransparencyGroup, PlayBeginTransparencyGroup);
        R::RegisterPlayer(R::kEndTransparencyGroup, PlayEndTransparencyGroup);
        R::RegisterPlayer(R::kSetTracking, PlaySetTracking);
    }
} gRegisterPlayers;

}  // namespace
