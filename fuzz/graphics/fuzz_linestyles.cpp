// libFuzzer target: a stored line-style table read from arbitrary bytes. The first byte is the
// mode (bit 0: an untyped stream); the rest is the table's body. A table that reads must store
// again as a table that reads to the same bytes.

#include "graphics/linestyles/LineStyles.h"

#include "runtime/persist/PersistMemStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

PersistMemIOBuffer Stored(const LineStyles& table, bool typed) {
    PersistMemIOBuffer out;
    PersistMemOStream stream(out);
    stream.fTyped = typed;
    table.Persist(stream);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool typed = (data[0] & 1) == 0;
    const PersistMemIOBuffer buffer(data + 1, data + size);
    std::unique_ptr<LineStyles> table;
    try {
        PersistMemIStream stream(buffer);
        stream.fTyped = typed;
        table = std::make_unique<LineStyles>(stream);
    } catch (const std::exception&) {
        return 0;
    }
    // Resolving any stored name must work on whatever was read.
    for (const auto& entry : table->GetEntries()) table->Resolve(entry.first);
    table->GraticuleAlphasDiffer();

    const PersistMemIOBuffer first = Stored(*table, typed);
    PersistMemIStream again(first);
    again.fTyped = typed;
    const LineStyles reread(again);
    if (Stored(reread, typed).fBytes != first.fBytes) std::abort();
    return 0;
}
