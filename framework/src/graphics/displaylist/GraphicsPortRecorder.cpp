/*
 * Turns drawing calls into records in a display list and turns the records back into calls on a
 * port. For reading, a table maps each opcode to a player; static initialisation at the end of the
 * code fills it, and both replay loops read an opcode, look up its player and let it read the
 * arguments and make the call. Records carry no length, so a player must consume exactly the bytes
 * that were written: the matrix's Write and Read have to change together. A replay holds a read
 * stream until it returns or throws, which keeps writers out meanwhile.
 */
#include "graphics/displaylist/GraphicsPortRecorder.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/threads/Cancellation.h"

#include <algorithm>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// The members are initialised in declaration order, so fWrite must go through fList: the parameter
// is already moved from. Destruction runs the other way, giving the stream back before the list's
// reference is dropped.
GraphicsPortRecorder::GraphicsPortRecorder(std::shared_ptr<DisplayList> list)
    : fList(std::move(list)), fWrite(*fList), fStream(fWrite.get()) {}

// A translation by (5, 0) gives flags 0x80 + 0x40 + 0x10 + 0x08 + 0x01 = 0xD9, and only tx
// follows. An element of -0 is left out as zero and so comes back as +0.
PersistOStream& GraphicsPortRecorder::Write(PersistOStream& out, const GraphicsMatrix& m) {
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
    out.WriteUInt8(flags);
    if (!(flags & (kAIsOne | kAIsZero))) out.WriteDouble(a);
    if (!(flags & kBIsZero)) out.WriteDouble(b);
    if (!(flags & kCIsZero)) out.WriteDouble(c);
    if (!(flags & (kDIsOne | kDIsZero))) out.WriteDouble(d);
    if (!(flags & kTxIsZero)) out.WriteDouble(tx);
    if (!(flags & kTyIsZero)) out.WriteDouble(ty);
    return out;
}

void GraphicsPortRecorder::lines_to(std::span<const Vector2> points) {
    // An untyped stream carries no tags, so the tagged layout below would not fit it.
    if (!fStream->fTyped) {
        IGraphicsPort::lines_to(points);
        return;
    }
    // The records of a run of points are laid out in a buffer on the stack, a run per write.
    constexpr std::size_t kRecordBytes = kTaggedBytes<std::uint16_t> + 2 * kTaggedBytes<double>;
    // At 24 bytes a record the buffer takes 6144 bytes of stack; 600 points go out as runs of 256,
    // 256 and 88.
    constexpr std::size_t kRun = 256;
    unsigned char records[kRun * kRecordBytes];
    while (!points.empty()) {
        const std::size_t n = std::min(points.size(), kRun);
        unsigned char* at = records;
        for (const Vector2& p : points.first(n)) {
            at = PutTagged(at, static_cast<std::uint16_t>(kLineTo));
            at = PutTagged(at, p.x);
            at = PutTagged(at, p.y);
        }
        fStream->WriteBytes(records, n * kRecordBytes);
        points = points.subspan(n);
    }
}

void GraphicsPortRecorder::RegisterPlayer(std::uint16_t opcode, DisplayListPlayer player) {
    // Growing fills the gaps with null, so an opcode that was never registered, such as 7, is
    // found to have no player.
    if (sPlayers.size() <= opcode) sPlayers.resize(opcode + 1u, nullptr);
    sPlayers[opcode] = player;
}

namespace {

// Reads one record's opcode and plays the record into `target`.
void PlayRecord(PersistIStream& in, const std::shared_ptr<IGraphicsPort>& target) {
    std::uint16_t opcode = 0;
    in.ReadUInt16(opcode);
    // Without a player the record's length is unknown, so there is no way to step over it to the
    // next one.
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
    // Tested before the loop too, so that a cancelled thread makes no call at all, even for an
    // empty list.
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
    // The cast relies on AcquireReadStream handing out a DisplayListReadStream; Position and
    // SkipTo exist only there.
    auto& in = static_cast<DisplayListReadStream&>(*holder.get());
    const CancelFlag* cancel = CurrentCancelFlag();
    if (cancel->load(std::memory_order_relaxed) != 0) ThrowCancelled();
    // Asked while the stream is out, so that no change can come before the replay ends; an index
    // of another recording passes over nothing.
    const bool current = list->IsIndexedBy(index);
    // The spans must be in recorded order without overlap, since only the next one's start is
    // compared: a span starting behind the position would never match and would hold up those
    // after it.
    const auto* next = index.spans.data();
    const auto* const last = current ? next + index.spans.size() : next;
    // The start of the next span to judge; past the end when there is none.
    std::uint64_t nextBegin = next != last ? next->begin : UINT64_MAX;
    while (in.HasBufferedBytes() || !in.AtEnd()) {
        // Position is at a record's start here, as a player reads its record whole. Each span is
        // judged once, when the replay arrives at its first record.
        if (in.Position() == nextBegin) {
            if (passOver(*next)) in.SkipTo(next->end);
            nextBegin = ++next != last ? next->begin : UINT64_MAX;
            // `next` has already moved on, so next[-1] is the span just judged. Standing at its
            // end means it was passed over. The loop then starts again, because the recording may
            // end here or another span begin: after skipping 100 to 900, a span from 900 is judged
            // at once.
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

// One argument of a record, as Write wrote it.
template <class T>
T Read(PersistIStream& in);

template <>
float Read<float>(PersistIStream& in) {
    float v = 0;
    in.ReadFloat(v);
    return v;
}

template <>
double Read<double>(PersistIStream& in) {
    double v = 0;
    in.ReadDouble(v);
    return v;
}

template <>
UTF8String Read<UTF8String>(PersistIStream& in) {
    UTF8String text;
    in.ReadUTF8String(text);
    return text;
}

template <>
std::vector<float> Read<std::vector<float>>(PersistIStream& in) {
    std::vector<float> dashes;
    in.ReadVector(dashes);
    return dashes;
}

template <>
GraphicsMatrix Read<GraphicsMatrix>(PersistIStream& in) {
    using R = GraphicsPortRecorder;
    std::uint8_t flags = 0;
    in.ReadUInt8(flags);
    // The flags supply the elements that were not written: 1 for a "one" bit, otherwise 0. With
    // 0xD9, a and d start as 1 and only tx is read from the stream.
    double a = (flags & R::kAIsOne) ? 1 : 0, b = 0, c = 0, d = (flags & R::kDIsOne) ? 1 : 0, tx = 0, ty = 0;
    if (!(flags & (R::kAIsOne | R::kAIsZero))) a = Read<double>(in);
    if (!(flags & R::kBIsZero)) b = Read<double>(in);
    if (!(flags & R::kCIsZero)) c = Read<double>(in);
    if (!(flags & (R::kDIsOne | R::kDIsZero))) d = Read<double>(in);
    if (!(flags & R::kTxIsZero)) tx = Read<double>(in);
    if (!(flags & R::kTyIsZero)) ty = Read<double>(in);
    return GraphicsMatrix(a, b, c, d, tx, ty);
}

// Reads the arguments of operation `op`, as its member declares them, in order (a braced list
// evaluates left to right), then makes the call.
template <GraphicsOperation op, class... Parameters>
void PlayCall(void (IGraphicsPort::*)(Parameters...), PersistIStream& in, const std::shared_ptr<IGraphicsPort>& target) {
    // The unnamed member pointer serves only to deduce Parameters. Decaying them makes the tuple
    // own its values, so a text taken by reference lives until the call returns.
    const std::tuple<std::decay_t<Parameters>...> arguments{Read<std::decay_t<Parameters>>(in)...};
    std::apply([&](const auto&... a) { CallOperation<op>(*target, a...); }, arguments);
}

template <GraphicsOperation op>
void Play(PersistIStream& in, const std::shared_ptr<IGraphicsPort>& target) {
    PlayCall<op>(kGraphicsOperationMember<op>, in, target);
}

// Pairs operation i with kOpcodes[i], so that table must follow the order of GraphicsOperation;
// its static_assert checks only the count. Index 9, for instance, gets opcode 17.
template <std::size_t... operations>
void RegisterPlayers(std::index_sequence<operations...>) {
    (GraphicsPortRecorder::RegisterPlayer(GraphicsPortRecorder::kOpcodes[operations], Play<static_cast<GraphicsOperation>(operations)>),
     ...);
}

// The variable exists for its initialiser, which fills the table; the comma expression merely
// gives it a value.
const bool gPlayersRegistered = (RegisterPlayers(std::make_index_sequence<kGraphicsOperationCount>()), true);

}  // namespace
