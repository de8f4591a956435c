// libFuzzer target: the stored form of an attached-database record, read from arbitrary bytes as
// a typed and as an untyped stream. A record that reads must write and read back equal.

#include "mapdata/record/DatabaseAttr.h"
#include "runtime/persist/PersistMemStream.h"

#include <cstdint>
#include <cstring>
#include <exception>

namespace {

void ReadAndRoundTrip(const PersistMemIOBuffer& input, bool typed) {
    DatabaseAttr::Class record;
    try {
        PersistMemIStream in(input);
        in.fTyped = typed;
        record.Read(in);
    } catch (const std::exception&) {
        return;
    }
    PersistMemIOBuffer written;
    {
        PersistMemOStream out(written);
        out.fTyped = typed;
        record.Write(out);
    }
    DatabaseAttr::Class again;
    PersistMemIStream in(written);
    in.fTyped = typed;
    again.Read(in);
    if (!(again == record) || !in.AtEnd()) __builtin_trap();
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
