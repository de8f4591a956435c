// libFuzzer target: the stored form of an attached-database record, read from arbitrary bytes as
// a typed and as an untyped stream. A record that reads must write a form that reads back and
// writes the very same bytes. (Bytes, not the record's ==: a datum read with NaN parameters is,
// by the datum's own equality, not equal even to itself.)

#include "mapdata/record/DatabaseAttr.h"
#include "runtime/persist/PersistMemStream.h"

#include <cstdint>
#include <cstring>
#include <exception>

namespace {

PersistMemIOBuffer Written(const DatabaseAttr::Class& record, bool typed) {
    PersistMemIOBuffer written;
    PersistMemOStream out(written);
    out.fTyped = typed;
    record.Write(out);
    return written;
}

void ReadAndRoundTrip(const PersistMemIOBuffer& input, bool typed) {
    DatabaseAttr::Class record;
    try {
        PersistMemIStream in(input);
        in.fTyped = typed;
        record.Read(in);
    } catch (const std::exception&) {
        return;
    }
    const PersistMemIOBuffer first = Written(record, typed);
    DatabaseAttr::Class again;
    PersistMemIStream in(first);
    in.fTyped = typed;
    again.Read(in);
    const PersistMemIOBuffer second = Written(again, typed);
    if (!in.AtEnd() || first.fSize != second.fSize || std::memcmp(first.fData, second.fData, first.fSize) != 0)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PersistMemIOBuffer input;
    {
        PersistMemOStream out(input);
        out.WriteBytes(data, size);
    }
    ReadAndRoundTrip(input, true);
    ReadAndRoundTrip(input, false);
    return 0;
}
