/*
 * Keeps one shared handle in a function-local static: Get fills it on demand, Has only looks, and
 * Release drops this reference while other holders keep theirs.
 */
#include "controller/documents/ClipboardFile.h"

#include "runtime/files/Folders.h"

namespace ClipboardFile {
namespace {

std::shared_ptr<File::IFileAccess>& Holder() {
    static std::shared_ptr<File::IFileAccess> file;
    return file;
}

}  // namespace

std::shared_ptr<File::IFileAccess> Get() {
    auto& file = Holder();
    if (!file) file = File::CreateAnonymousTempFile(File::GetTempFolder(), UTF8String("lumclipboard"));
    return file;
}

bool Has() { return Holder() != nullptr; }

void Release() { Holder().reset(); }

}  // namespace ClipboardFile
