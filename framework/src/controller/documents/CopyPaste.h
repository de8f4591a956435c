#pragma once
// Copy and paste of top-level page items through the process's private clipboard file
// (ClipboardFile.h), written and read on worker threads behind the progress dialog. The document
// controller's Copy, Cut and Paste run through it (DocumentController.h). UI thread only.

#include "document/model/Model.h"
#include "document/model/ModelObject.h"

#include <memory>
#include <vector>

class CopyPaste {
public:
    using Objects = std::vector<std::shared_ptr<ModelObject>>;

    // Documents pasted into move their items by this much (points), right and down.
    static constexpr double kPasteOffset = 20;

    // `model` is the document's (null when it is no longer open).
    explicit CopyPaste(std::shared_ptr<Model> model) : fModel(std::move(model)) {}

    // Writes the top-level items among `objects`, front first, into the clipboard file in place
    // of what it held. Reports its failure itself (ErrorMessages; a cancellation silently) and
    // answers whether the copy is whole; a failed copy leaves nothing to paste.
    bool Copy(const Objects& objects);
    // Whether a copy is there to paste.
    static bool CanPaste();
    // Inside the controller's transaction: reads the clipboard's items into the model in front of
    // the other top-level items, each moved by kPasteOffset and, when that leaves it off the
    // document area, back to the area's corner; returns them front first. Empty when the read
    // failed (reported by its thread) or was cancelled. Throws what the transaction must undo.
    Objects Paste();

private:
    std::shared_ptr<Model> fModel;
};
