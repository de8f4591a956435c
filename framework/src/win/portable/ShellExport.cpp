#include "win/portable/ShellExport.h"

#include "win/portable/ShellPrompts.h"

#include "controller/documents/DocumentFileHandler.h"

bool ShellExport::PromptedExportFileDialog::Show(ExportDocument::SaveRequest& request) {
    ShellPrompts::SaveRequest save;
    save.title = request.title.s;
    for (const ExportDocument::ExportFileType* type : request.types)
        if (type) save.filters.push_back({type->label, type->patterns});
    save.filter = request.filterIndex >= 1 ? std::uint32_t(request.filterIndex) : 1;
    save.proposedName = request.fileName.s;
    // The name buffer of the command's own contract: 259 characters and the terminating zero.
    save.bufferUnits = ExportDocument::kMaxFileNameCharacters + 1;
    const std::shared_ptr<ShellPrompts::IPrompts> prompts = ShellPrompts::Current();
    const std::optional<ShellPrompts::SaveAnswer> chosen = prompts->SaveFile(save);
    if (!chosen || chosen->path.empty()) return false;
    request.fileName = UTF8String(chosen->path);
    request.filterIndex = std::int32_t(chosen->filter);
    return true;
}

void ShellExport::RunExport(const std::shared_ptr<Model>& model, const std::vector<std::shared_ptr<ModelObject>>& items) {
    if (!model) return;
    ExportDocument::RunExport(model, items, DocumentFileHandler::GetExportBaseName(model));
}
