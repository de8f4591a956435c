/*
 * Copies C strings into a new shared list, ending quietly at a null or a thirteenth name instead
 * of raising an error.
 */
#include "catalogue/factories/ProjectionNameList.h"

namespace {

constexpr std::size_t kMostNames = 12;

}  // namespace

std::shared_ptr<const NameList> MakeProjectionNameList(std::initializer_list<const char*> names) {
    auto list = std::make_shared<NameList>();
    for (const char* name : names) {
        if (!name || list->size() == kMostNames) break;
        list->push_back(UTF8String(name));
    }
    return list;
}
