#pragma once
// The export commands of a document view ("Export Document...", "Export Selected Items..."):
// choose the file and its format in a Save dialog, ask the raster format's options in a dynamic
// dialog, create the writer, run the raster or PDF export on a worker thread under the progress
// dialog, and delete the file again when the export did not finish. The format chosen last is
// kept in the preference "lastExportFormatIndex" (the Save dialog's type index, 1 to 4).
//
// The Save dialog is the window system's: it sits behind IExportFileDialog, which the window
// shell installs. Until it does, a headless one answers Cancel.

#include "controller/export/DocumentOutput.h"

#include "uimodel/dialogs/DynamicUI.h"

#include "runtime/encoding/UTFString.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ExportDocument {

constexpr std::int32_t kFormatPDF = 3;
// The preference that holds the last chosen type index.
constexpr const char* kLastFormatPreference = "lastExportFormatIndex";
// The longest file name the Save dialog's buffer takes, in characters.
constexpr std::size_t kMaxFileNameCharacters = 259;

struct ExportFileType {
    const char* label;                    // "TIFF File"
    const char* patterns;                 // "*.tif;*.tiff"
    std::array<const char*, 2> endings;   // accepted endings; the first is appended (null: none)
};
// The four types in the order of the Save dialog (index = format).
const std::array<ExportFileType, 4>& ExportFileTypes();

// `path` with the format's extension appended unless it already ends in one of the format's
// endings (letter case ignored). `format` 0 to 3.
UTF8String CompleteExtension(const UTF8String& path, std::int32_t format);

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
bool ChooseExportFile(UTF8String& path, std::int32_t& format, const UTF8String& proposedName);

// What the option dialogs decide.
struct ExportOptions {
    std::uint32_t bitsPerChannel = 8;
    std::uint32_t channels = 4;
    bool alpha = false;
    double resolution = 1;             // pixels per point
    std::int32_t tiffCompression = 0;  // 0 none, 1 LZW, 2 ZIP
    std::uint32_t jpegQuality = 100;
};

// The raster format's option dialog with its initial choices from the content extent: bits "16"
// when the extent's images reach 16 bits, the resolution the finest of its images (1 pixel per
// point without images). `offerZip` adds "ZIP" to the TIFF compressions. Format 0 to 2; another
// raises Formatting::Exception "Unsupported export type".
std::shared_ptr<DynamicUI::Dialog> MakeOptionsDialog(std::int32_t format, const DocumentOutput::ContentExtent& extent,
                                                     bool offerZip);
// The answers of a confirmed option dialog made by MakeOptionsDialog for the same format.
ExportOptions ReadOptions(std::int32_t format, const DynamicUI::Dialog& dialog);

// The command. Errors before a worker thread starts ("Unsupported export type", "Unable to create
// image writer", "Unsupported image compression type", "Unsupported image quality", a file that
// cannot be made) pass to the caller; failures of the export itself are reported by the thread
// and leave no file.
void RunExport(const std::shared_ptr<Model>& model, const std::vector<std::shared_ptr<ModelObject>>& pageItems,
               const UTF8String& proposedName);

}  // namespace ExportDocument
