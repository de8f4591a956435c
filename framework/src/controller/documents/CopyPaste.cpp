// Copy, cut and paste of top-level page items through the private clipboard file.

#include "controller/documents/ClipboardFile.h"
#include "controller/documents/DocumentController.h"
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

class CopyToStreamThread : public thread_base {
public:
    CopyToStreamThread(const DocumentController::Objects* objects, PersistFileOStream* stream)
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
    const DocumentController::Objects* fObjects;
    PersistFileOStream* fStream;
};

class PasteFromStreamThread : public thread_base {
public:
    PasteFromStreamThread(std::shared_ptr<Model> model, DocumentController::Objects* objects, PersistFileIStream* stream)
        : fModel(std::move(model)), fObjects(objects), fStream(stream) {}
    bool IsFinished() const noexcept { return fFinished; }

protected:
    void run() override {
        LumDocumentUtils::ReadObjects(fModel, *fStream, *fObjects);
        fFinished = true;
    }

private:
    bool fFinished = false;
    std::shared_ptr<Model> fModel;
    DocumentController::Objects* fObjects;
    PersistFileIStream* fStream;
};

}  // namespace

bool DocumentController::Copy(const Objects& objects) {
    try {
        const Progress::Level progress(0, 1, UTF8String("Copy"));
        const Objects list = GetTopLevelObjects(objects);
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

bool DocumentController::Cut(const Objects& objects) { return Copy(objects) && DeleteObjects(objects); }

bool DocumentController::CanPaste() const { return ClipboardFile::Has(); }

bool DocumentController::Paste(Objects& pasted) {
    Objects result;
    const bool done = Run([&](const std::shared_ptr<Model>& model) {
        const Progress::Level progress(0, 1, UTF8String("Paste"));
        const auto file = ClipboardFile::Get();
        Objects read;
        bool finished = false;
        {
            PersistFileIStream stream(file, true);
            PasteFromStreamThread thread(model, &read, &stream);
            ProgressDialog::RunThread(thread, true);
            finished = thread.IsFinished();
        }
        if (!finished) return;  // reported by the thread, or cancelled: nothing pasted
        const auto top = PageItems::TopGroup(model);
        for (auto it = read.rbegin(); it != read.rend(); ++it) (*it)->SetOwner(top, 0);
        const Rect2 area = GetDocumentArea();
        for (const auto& object : read) {
            ILumPageItem& item = PageItems::Item(object);
            item.Translate(Vector2(kPasteOffset, kPasteOffset));
            const Rect2 bounds = item.Bounds();
            if (!bounds.Intersects(area)) item.Translate(Vector2(area.x0 - bounds.x0, area.y0 - bounds.y0));
        }
        PageItems::InvalidateGroup(top);
        result = std::move(read);
    });
    if (done) pasted = std::move(result);
    return done;
}
