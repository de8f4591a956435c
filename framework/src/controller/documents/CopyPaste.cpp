/*
 * Copies items out to one clipboard file and reads them back, with the stream work done on worker
 * threads run behind a progress dialog. Each thread raises a finished flag as its last act, and
 * the caller reads it after RunThread to tell a whole transfer from a broken one. Copy reports its
 * own failures, while Paste lets exceptions out so that the caller's transaction can undo its
 * work.
 */
#include "controller/documents/CopyPaste.h"

#include "controller/documents/ClipboardFile.h"
#include "controller/documents/PageItemAccess.h"

#include "document/file/LumDocumentUtils.h"
#include "document/file/ProgressDialog.h"
#include "document/pageitems/LumPageItem.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/persist/PersistFileStream.h"
#include "runtime/persist/Progress.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/thread_base.h"

namespace {

// Borrows the list and the stream by raw pointer, so both must outlive the run; Copy declares them
// before the thread.
class CopyToStreamThread : public thread_base {
public:
    CopyToStreamThread(const CopyPaste::Objects* objects, PersistFileOStream* stream)
        : fObjects(objects), fStream(stream) {}
    bool IsFinished() const noexcept { return fFinished; }

protected:
    void run() override {
        LumDocumentUtils::WriteObjects(*fStream, *fObjects);
        // Every byte in the file before the copy counts as done: a failed write fails the copy.
        fStream->Flush();
        fFinished = true;
    }

private:
    bool fFinished = false;
    const CopyPaste::Objects* fObjects;
    PersistFileOStream* fStream;
};

class PasteFromStreamThread : public thread_base {
public:
    PasteFromStreamThread(std::shared_ptr<Model> model, CopyPaste::Objects* objects, PersistFileIStream* stream)
        : fModel(std::move(model)), fObjects(objects), fStream(stream) {}
    bool IsFinished() const noexcept { return fFinished; }

protected:
    void run() override {
        // A throw here skips the flag, so a partly filled list is not taken for a whole one.
        LumDocumentUtils::ReadObjects(fModel, *fStream, *fObjects);
        fFinished = true;
    }

private:
    bool fFinished = false;
    std::shared_ptr<Model> fModel;
    CopyPaste::Objects* fObjects;
    PersistFileIStream* fStream;
};

}  // namespace

bool CopyPaste::Copy(const Objects& objects) {
    try {
        const Progress::Level progress(0, 1, UTF8String("Copy"));
        // The selection is checked before the clipboard file is fetched, so a refused one leaves
        // the earlier copy in place.
        const Objects list = PageItems::TopLevelObjects(fModel, objects);
        const auto file = ClipboardFile::Get();
        bool finished = false;
        {
            PersistFileOStream stream(file, true);
            stream.SetAttribute("embedImages", "true");
            CopyToStreamThread thread(&list, &stream);
            ProgressDialog::RunThread(thread, false);
            finished = thread.IsFinished();
            // A failed copy leaves nothing to paste; its half-written bytes are not written out.
            if (!finished) stream.Discard();
        }
        if (!finished) ClipboardFile::Release();
        return finished;
    } catch (const cancel_exception&) {
    } catch (const std::exception& error) {
        ErrorMessages::ReportException(error);
    } catch (...) {
        ErrorMessages::ReportUnknownException();
    }
    return false;
}

bool CopyPaste::CanPaste() { return ClipboardFile::Has(); }

CopyPaste::Objects CopyPaste::Paste() {
    const Progress::Level progress(0, 1, UTF8String("Paste"));
    const auto file = ClipboardFile::Get();
    Objects read;
    bool finished = false;
    {
        PersistFileIStream stream(file, true);
        PasteFromStreamThread thread(fModel, &read, &stream);
        ProgressDialog::RunThread(thread, true);
        finished = thread.IsFinished();
    }
    if (!finished) return {};  // reported by the thread, or cancelled: nothing pasted
    const auto top = PageItems::TopGroup(fModel);
    // Inserting at the front from the last item backwards keeps the order: A, B, C go in as C,
    // then B, C, then A, B, C.
    for (auto it = read.rbegin(); it != read.rend(); ++it) (*it)->SetOwner(top, 0);
    const Rect2 area = PageItems::DocumentArea(fModel);
    for (const auto& object : read) {
        ILumPageItem& item = PageItems::Item(object);
        item.Translate(Vector2(kPasteOffset, kPasteOffset));
        const Rect2 bounds = item.Bounds();
        // On a 600 point wide page the area spans 5 to 595. An item copied at x 590 lands at 610,
        // misses the area, and is moved by 5 - 610 = -605 so that its left edge sits at 5.
        if (!bounds.Intersects(area)) item.Translate(Vector2(area.x0 - bounds.x0, area.y0 - bounds.y0));
    }
    PageItems::InvalidateGroup(top);
    return read;
}
