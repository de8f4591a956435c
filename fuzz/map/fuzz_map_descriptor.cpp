// libFuzzer target: a map's stored settings record (the descriptor of every stored version, the
// current body and the flat layouts) read from arbitrary bytes. The first byte's bit 0 turns the
// stream's type tags off; the rest is the stream. A failed read must leave the target record
// exactly as it was; what was read is written again, and that must read back and write the same
// bytes. The reader alone is driven: the rebuild that follows a read in the program lays out a
// range map whose size the stored scale decides, which no outside input should get to choose here.

#include "map/settings/MapDescriptor.h"

#include "runtime/persist/PersistMemStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;

PersistMemIOBuffer Written(const Descriptor& record, bool typed) {
    PersistMemIOBuffer bytes;
    PersistMemOStream stream(bytes);
    stream.fTyped = typed;
    record.Write(stream);
    return bytes;
}

// A record no reader makes: any trace of a failed read shows.
bool IsUntouched(const Descriptor& d) {
    return d.fScale == 7 && d.fProjectionName.s == "untouched" && d.fKind == 2 && d.fDatabases.empty() &&
           !d.fParameters && !d.fUserPathSpec && !d.fGraticule && !d.fLineStyles && d.fShowTissotNetwork == 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool typed = (data[0] & 1) == 0;
    Descriptor record;
    record.fScale = 7;
    record.fProjectionName = UTF8String("untouched");
    record.fKind = 2;
    record.fShowTissotNetwork = 3;
    {
        PersistMemIOBuffer input(data + 1, data + size);
        PersistMemIStream stream(input);
        stream.fTyped = typed;
        try {
            record.ReadStored(stream);
        } catch (const std::exception&) {
            if (!IsUntouched(record)) std::abort();
            return 0;
        }
    }
    PersistMemIOBuffer first;
    try {
        first = Written(record, typed);
    } catch (const std::exception&) {
        // Only a record without its drawing settings is refused, and a read never leaves one.
        std::abort();
    }
    PersistMemIStream reread(first);
    reread.fTyped = typed;
    Descriptor again;
    again.ReadStored(reread);
    if (!reread.AtEnd() || !(Written(again, typed) == first)) std::abort();
    return 0;
}
