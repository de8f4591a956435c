// What the shell's tests under Wine need of the core beyond the facade, built by g++ into the
// tests' copy of the core (lum_shell_core_testing): marking a document changed, as an edit would,
// and counting its page items.

#include "controller/documents/DocumentFileHandler.h"
#include "controller/documents/DocumentUI.h"
#include "document/model/Model.h"
#include "document/model/ModelObject.h"

#include "ShellTestSupport.h"

namespace ShellTestSupport {

bool MarkOpenDocumentModified(const std::string& title) noexcept {
    try {
        for (const auto& handler : DocumentFileHandler::OpenDocuments())
            if (handler->GetTitle().s == title) {
                handler->MarkModified();
                return true;
            }
    } catch (...) {
    }
    return false;
}

std::size_t PageItemCount(const std::string& title) noexcept {
    try {
        for (const auto& handler : DocumentFileHandler::OpenDocuments()) {
            if (handler->GetTitle().s != title) continue;
            const auto root = handler->GetModel()->GetRoot();
            return root && root->ChildCount() > 0 ? root->GetChild(0)->ChildCount() : 0;
        }
    } catch (...) {
    }
    return 0;
}

std::size_t OpenDocumentCount() noexcept { return DocumentFileHandler::OpenDocuments().size(); }

}  // namespace ShellTestSupport
