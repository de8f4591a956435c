#pragma once
// File > Export Document... and Export Selected Items... in the window shell: the export
// command's Save dialog asked through the shell's prompts (ShellPrompts.h), with the four export
// types as its filters. The option dialogs are the core's run-time dialogs and the export runs
// behind the progress dialog, both as the shell installs them; a failed export is reported
// through the error queue, which the frame shows as one message box. Core side only (never
// included by the Winelib shell); UI thread only.

#include "controller/export/ExportCommand.h"

#include <memory>

namespace ShellExport {

// The Save dialog of the export command over the installed prompts: the types "TIFF File", "JPEG
// File", "PSB (Photoshop)" and "PDF" in that order, the stored type first, the proposed name in
// the name field. The chosen path is the POSIX path the prompt gives; Cancel answers false.
class PromptedExportFileDialog final : public ExportDocument::IExportFileDialog {
public:
    bool Show(ExportDocument::SaveRequest& request) override;
};

// The export command on the page items of `model` (the whole page when `items` is empty), the
// file proposed by the document's name. Errors of the dialogs are reported like every command's.
void RunExport(const std::shared_ptr<Model>& model, const std::vector<std::shared_ptr<ModelObject>>& items);

}  // namespace ShellExport
