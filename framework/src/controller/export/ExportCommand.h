#pragma once
// The export commands of a document view ("Export Document...", "Export Selected Items..."):
// choose the file and its format in a Save dialog, ask the raster format's options in a dynamic
// dialog, then export the items into the file (FileExport.h). The format chosen last is kept in
// the preference "lastExportFormatIndex" (the Save dialog's type index, 1 to 4).
//
// The Save dialog is the window system's: it sits behind IExportFileDialog, which the window
// shell installs. Until it does, a headless one answers Cancel.

#include "controller/export/DocumentOutput.h"
#include "controller/export/ExportFormat.h"
#include "controller/export/FileExport.h"

#include "uimodel/dialogs/DynamicUI.h"

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ExportDocument {

// The preference that holds the last chosen type index.
constexpr const char* kLastFormatPreference = "lastExportFormatIndex";
// The longest file name the Save dialog's buffer takes, in characters.
constexpr std::size_t kMaxFileNameCharacters = 259;

// What the Save dialog is asked and answers.
struct SaveRequest {
    UTF8String title;
    std::vector<const ExportFileType*> types;
    UTF8String fileName;        // in: the proposed name; out: the name as typed
    std::int32_t filterIndex;   // in: the type to start on (1 based); out: the chosen one
};

class IExportFileDialog {
public:
    virtual ~IExportFileDialog() = default;
    // Shows the Save dialog without overwrite prompt or default extension of its own; true with
    // the request's name and type set when the user pressed Save, false for Cancel.
    virtual bool Show(SaveRequest& request) = 0;
};
// Installs the process's Save dialog and returns the one it replaces; null puts the headless
// one (always Cancel) back.
std::shared_ptr<IExportFileDialog> SetExportFileDialog(std::shared_ptr<IExportFileDialog> dialog);

// The Save dialog until a usable name is chosen: the name completed with its extension; an
// existing file is replaced only when the user says Yes ("File already exists"), otherwise the
// dialog shows again. Stores the type index under "lastExportFormatIndex" and returns true, or
// false when the user cancelled. A stored index outside 1 to 4 opens the dialog on "TIFF File".
bool ChooseExportFile(UTF8String& path, ExportFormat& format, const UTF8String& proposedName);

// The raster format's option dialog with its initial choices those ProposedOptions makes for the
// content extent. `offerZip` adds "ZIP" to the TIFF compressions. A format other than TIFF, JPEG
// or PSB raises Formatting::Exception "Unsupported export type".
std::shared_ptr<DynamicUI::Dialog> MakeOptionsDialog(ExportFormat format, const DocumentOutput::ContentExtent& extent,
                                                     bool offerZip);
// The answers of a confirmed option dialog made by MakeOptionsDialog for the same format.
ExportOptions ReadOptions(ExportFormat format, const DynamicUI::Dialog& dialog);

// The command: the Save dialog, the raster format's option dialog, then ExportToFile. Cancel in
// either dialog ends it with nothing written. Errors of the dialogs pass to the caller; failures
// of the export are reported by its thread.
void RunExport(const std::shared_ptr<Model>& model, const std::vector<std::shared_ptr<ModelObject>>& pageItems,
               const UTF8String& proposedName);

}  // namespace ExportDocument
