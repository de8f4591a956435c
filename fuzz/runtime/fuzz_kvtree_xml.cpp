// libFuzzer target: the key-value tree's XML reader (special settings, boundary XML) on arbitrary
// text. Whatever it reads must write back, and read again to the same text.

#include "runtime/formatting/Formatting.h"
#include "runtime/kvtree/KVTree.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    KVTree::NodePtr tree;
    try {
        tree = KVTree::FromXML(text);
    } catch (const Formatting::Exception&) {
        return 0;
    }
    std::string written;
    KVTree::ToXML(tree, written);
    std::string again;
    KVTree::ToXML(KVTree::FromXML(written), again);
    if (again != written) std::abort();
    return 0;
}
