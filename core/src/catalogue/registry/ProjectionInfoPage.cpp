/*
 * Finds a projection's HTML page by the first of its names; without names path stays unchanged,
 * but a missing file still leaves path written.
 */
#include "catalogue/registry/ProjectionInfoPage.h"

#include "catalogue/registry/ProjectionRegistry.h"
#include "runtime/appinfo/WebText.h"
#include "runtime/files/Folders.h"

#include <vector>

bool ProjectionInfoPage(const UTF8String& name, UTF8String& path) {
    std::vector<UTF8String> names;
    ProjectionManager::NamesOf(name, names);
    if (names.empty()) return false;
    path = File::Concat(File::FindShippedFolder(File::kProjectionInfoFolder), EscapeForURL(names.front()) + ".html");
    return File::Exist(path);
}
