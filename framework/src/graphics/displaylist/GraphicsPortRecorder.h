#pragma once
// Records every call it receives into a DisplayList, and plays a list back into any port.
//
// The record format is stored inside documents byte for byte, so it never changes. A record is a
// u16 opcode (tag 8) followed by the call's arguments, every value a typed persist value (its u16
// tag, then the value, little-endian); no header, count or terminator around the records:
//    2 set_source_rgba  4 floats                              28 bytes
//    3 set_line_width   float                                 10
//    4 move_to          2 doubles                             24
//    5 line_to          2 doubles                             24
//    6 curve_to         6 doubles                             64
//    8 stroke                                                  4
//    9 transform        flags u8, then the elements not implied by the flags, as doubles
//                                                              7 + 10 per element
//   10 save                                                    4
//   11 restore                                                 4
//   12 show_text        2 doubles, UTF8String                 46 + text bytes
//   13 set_dashes       float vector, float offset            29 + 4 per length
//   14 set_font_size    float                                 10
//   15 set_font_face    UTF8String                            26 + name bytes
//   16 fill                                                    4
//   17 begin_transparency_group  float                       10
//   18 end_transparency_group                                  4
//   19 set_tracking     float                                 10
// The transform flags, one bit per exact comparison (-0 counts as 0, NaN never matches):
// 0x80 a = 1, 0x40 d = 1, 0x20 a = 0, 0x10 b = 0, 0x08 c = 0, 0x04 d = 0, 0x02 tx = 0, 0x01 ty = 0.
// Then follow a (unless 0x80 or 0x20), b (unless 0x10), c (unless 0x08), d (unless 0x40 or 0x04),
// tx (unless 0x02), ty (unless 0x01). The identity is flags 0xDB alone.
// set_defaults and circle have no opcode: they arrive, and are recorded, as the calls they make.

#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/PathIndex.h"
#include "graphics/port/ForwardingGraphicsPort.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

// Plays one record: reads its arguments from `in` (positioned after the opcode), then makes the
// call on `target`. Every argument is read before the call is made.
using DisplayListPlayer = void (*)(PersistIStream& in, const std::shared_ptr<IGraphicsPort>& target);

class GraphicsPortRecorder final : public ForwardingGraphicsPort<GraphicsPortRecorder> {
public:
    // Holds the list's write stream from now on; a list that refuses it (another writer, or
    // readers) throws its refusal and no recorder exists.
    explicit GraphicsPortRecorder(std::shared_ptr<DisplayList> list);
    // Gives the write stream back, its bytes written into the list.
    ~GraphicsPortRecorder() override = default;
    GraphicsPortRecorder(const GraphicsPortRecorder&) = delete;
    GraphicsPortRecorder& operator=(const GraphicsPortRecorder&) = delete;

    // The process-wide player table, filled by static registration before main and only read
    // afterwards. A later registration of an opcode replaces the earlier one.
    static void RegisterPlayer(std::uint16_t opcode, DisplayListPlayer player);
    // The player of an opcode, or null when it has none.
    static DisplayListPlayer FindPlayer(std::uint16_t opcode) {
        return opcode < sPlayers.size() ? sPlayers[opcode] : nullptr;
    }

    // One line_to record per point, the same bytes as the calls one by one, handed to the stream
    // in a few large writes.
    void lines_to(std::span<const Vector2> points) override;

    // Plays the whole list into `target`, record by record in recorded order, passing the values
    // on unchecked (production code plays through an optimizing port). Stops with:
    //   the list's refusal when a write stream is outstanding;
    //   Formatting::Exception "Unknown operation in display list.  You may need a newer version of
    //   Lumora to use this file." at an opcode without a player;
    //   "Read past end of memory stream" at a record cut short, the type-mismatch or
    //   unexpected-version error of the persist streams at damaged bytes;
    //   cancel_exception when the thread's cancel flag is set (tested before and after each record);
    //   whatever the target throws.
    // The calls made before the failure have reached the target; no call is made for a record
    // that did not read whole.
    static void DangerousReplay(const std::shared_ptr<DisplayList>& list, const std::shared_ptr<IGraphicsPort>& target);

    // DangerousReplay passing over the spans of `index` for which `passOver` says so: their
    // records are not read and none of their calls is made. An index that is not the list's own
    // for the recording as it is (DisplayList::IsIndexedBy) passes over nothing. The rest,
    // failures included, as DangerousReplay.
    static void ReplayPassingOver(const std::shared_ptr<DisplayList>& list, const std::shared_ptr<IGraphicsPort>& target,
                                  const DisplayListPathIndex& index,
                                  const std::function<bool(const DisplayListPathIndex::Span&)>& passOver);

    // The opcodes of the record format.
    enum Opcode : std::uint16_t {
        kSetSourceRGBA = 2, kSetLineWidth = 3, kMoveTo = 4, kLineTo = 5, kCurveTo = 6, kStroke = 8,
        kTransform = 9, kSave = 10, kRestore = 11, kShowText = 12, kSetDashes = 13, kSetFontSize = 14,
        kSetFontFace = 15, kFill = 16, kBeginTransparencyGroup = 17, kEndTransparencyGroup = 18,
        kSetTracking = 19,
    };

    // The transform record's flag bits.
    enum TransformFlag : std::uint8_t {
        kAIsOne = 0x80, kDIsOne = 0x40, kAIsZero = 0x20, kBIsZero = 0x10,
        kCIsZero = 0x08, kDIsZero = 0x04, kTxIsZero = 0x02, kTyIsZero = 0x01,
    };

    // The opcodes by operation.
    static constexpr Opcode kOpcodes[] = {
        kSetSourceRGBA, kSetLineWidth, kMoveTo, kLineTo, kCurveTo, kStroke, kTransform, kSave, kRestore,
        kBeginTransparencyGroup, kEndTransparencyGroup, kShowText, kSetFontFace, kSetFontSize, kSetTracking,
        kSetDashes, kFill,
    };
    static_assert(std::size(kOpcodes) == kGraphicsOperationCount);

private:
    friend class ForwardingGraphicsPort<GraphicsPortRecorder>;

    // Every call writes its record and nothing else: the opcode, then the arguments in order; no
    // argument is checked or changed. A record of numbers alone is laid out here, as the typed
    // stream would write it, and written in one piece; the others value by value, each write
    // going on to the stream the one before returned.
    template <GraphicsOperation op, class... Arguments>
    void Forward(const Arguments&... arguments) {
        const std::uint16_t opcode = kOpcodes[static_cast<std::size_t>(op)];
        if constexpr ((IsNumber<Arguments> && ...)) {
            if (fStream->fTyped) {
                unsigned char record[kTaggedBytes<std::uint16_t> + (std::size_t{0} + ... + kTaggedBytes<Arguments>)];
                [[maybe_unused]] unsigned char* at = PutTagged(record, opcode);
                ((at = PutTagged(at, arguments)), ...);
                fStream->WriteBytes(record, sizeof record);
                return;
            }
        }
        [[maybe_unused]] PersistOStream* out = &fStream->WriteUInt16(opcode);
        ((out = &Write(*out, arguments)), ...);
    }

    // The numbers a record can hold, with their tags in a typed stream.
    template <class T>
    static constexpr bool IsNumber = std::is_same_v<T, std::uint16_t> || std::is_same_v<T, float> || std::is_same_v<T, double>;
    template <class T>
    static constexpr PersistTypeID kTagOf = std::is_same_v<T, std::uint16_t> ? PersistTag::kUInt16
                                            : std::is_same_v<T, float>        ? PersistTag::kFloat
                                                                              : PersistTag::kDouble;
    template <class T>
    static constexpr std::size_t kTaggedBytes = sizeof(PersistTypeID) + sizeof(T);
    // Puts the value's tag, then its bytes in memory order (as WriteUInt16, WriteFloat and
    // WriteDouble write them) at `at`; returns the byte after them.
    template <class T>
    static unsigned char* PutTagged(unsigned char* at, T value) {
        const PersistTypeID tag = kTagOf<T>;
        std::memcpy(at, &tag, sizeof tag);
        std::memcpy(at + sizeof tag, &value, sizeof value);
        return at + kTaggedBytes<T>;
    }

    static PersistOStream& Write(PersistOStream& out, float value) { return out.WriteFloat(value); }
    static PersistOStream& Write(PersistOStream& out, double value) { return out.WriteDouble(value); }
    static PersistOStream& Write(PersistOStream& out, const UTF8String& text) { return out.WriteUTF8String(text); }
    static PersistOStream& Write(PersistOStream& out, const std::vector<float>& dashes) { return out.WriteVector(dashes); }
    // The flags, then the elements they do not imply.
    static PersistOStream& Write(PersistOStream& out, const GraphicsMatrix& matrix);

    // Indexed by opcode; empty entries have no player. Constant-initialised, so registrations
    // from any translation unit's static initialisers find it ready.
    static inline std::vector<DisplayListPlayer> sPlayers;

    std::shared_ptr<DisplayList> fList;
    DisplayList::WriteStream fWrite;
    PersistOStream* fStream;
};
