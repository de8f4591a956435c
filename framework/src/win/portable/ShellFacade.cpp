#include "win/portable/ShellFacade.h"

// FacadeSupport.h declares for the facade's other parts what this file keeps (HandlerOf,
// CurrentProjectionMenus); it stands above this unit, so it is not included here.
#include "win/portable/Pixels.h"
#include "win/portable/ReportingErrors.h"
#include "win/portable/ShellNewMapDialogs.h"
#include "win/portable/ProgressRun.h"
#include "win/portable/ShellExport.h"
#include "win/portable/ShellPrompts.h"
#include "win/portable/dialogs/CreditsDlgManager.h"
#include "win/portable/dialogs/PreferencesDlgManager.h"

#include "controller/documents/DocumentController.h"
#include "controller/documents/DocumentFileHandler.h"
#include "controller/documents/DocumentUI.h"
#include "controller/documents/RecentFiles.h"
#include "controller/newmap/NewMapDialogs.h"
#include "controller/newmap/NewMapPreferences.h"
#include "controller/scripting/LuaScripting.h"
#include "controller/scripting/ScriptMenuRunner.h"
#include "document/file/ProgressDialog.h"
#include "document/threadrendered/ThreadRenderedMessageWindow.h"
#include "map/pageitem/MapPageItem.h"
#include "map/sizecheck/MapSizeCheck.h"
#include "numerics/geometry/PersistGeometry.h"
#include "numerics/geometry/Rect2.h"
#include "platform/FileSystem.h"
#include "platform/Messages.h"
#include "runtime/appinfo/AppInfo.h"
#include "runtime/errors/Assertion.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/Folders.h"
#include "runtime/notifications/Notifications.h"
#include "runtime/persist/PreferenceStore.h"
#include "runtime/selftest/Benchmarks.h"
#include "runtime/selftest/UnitTests.h"
#include "runtime/settings/SpecialSettings.h"
#include "runtime/threads/Cancellation.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/crossthread/CrossThreadCall.h"
#include "uimodel/coreui/WebLinks.h"
#include "uimodel/menus/MenuModel.h"
#include "uimodel/projectionhierarchy/ProjectionHierarchy.h"
#include "uimodel/projectionmenus/ProjectionMenus.h"
#include "uimodel/reports/HTMLReports.h"
#include "uimodel/scriptmenu/ScriptMenu.h"
#include "views/document/AutoTest.h"
#include "views/document/LumDocumentView.h"

#include <png.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <csetjmp>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

namespace ShellFacade {
namespace {

struct HeldDocument {
    std::shared_ptr<DocumentFileHandler> handler;
    int holds = 0;
};

struct FacadeState {
    WindowCallbacks windows;
    std::map<DocumentId, HeldDocument> documents;
    DocumentId nextId = 1;
    platform::WindowHandle errorWindow = 0;
    std::shared_ptr<DocumentUI::IDocumentWindowManager> previousManager;
    std::shared_ptr<CoreUI::IMessageBoxes> previousBoxes;
    std::shared_ptr<DocumentUI::IFileDialogs> previousFileDialogs;
    std::shared_ptr<NewMapDialogs::IDialogs> previousNewMapDialogs;
    std::shared_ptr<MapSizeCheck::IAsker> previousSizeAsker;
    std::shared_ptr<CoreUI::IPageViewer> previousPageViewer;
    std::shared_ptr<ExportDocument::IExportFileDialog> previousExportDialog;
    void (*previousFileSizeSignal)(int) = SIG_DFL;
};

FacadeState& Facade() {
    static FacadeState state;
    return state;
}

std::atomic<bool> gErrorsNotified{false};

DocumentId IdOf(const std::shared_ptr<DocumentFileHandler>& handler) {
    auto& state = Facade();
    for (auto& [id, held] : state.documents)
        if (held.handler == handler) return id;
    const DocumentId id = state.nextId++;
    state.documents[id].handler = handler;
    return id;
}


// A document no window took (a failed window) is forgotten again.
void ForgetIfUnheld(DocumentId document) {
    auto& documents = Facade().documents;
    const auto found = documents.find(document);
    if (found != documents.end() && found->second.holds == 0) documents.erase(found);
}

class ShellWindowManager final : public DocumentUI::IDocumentWindowManager {
public:
    void OpenWindow(const std::shared_ptr<DocumentFileHandler>& handler) override {
        const DocumentId id = IdOf(handler);
        if (Facade().windows.openWindow) Facade().windows.openWindow(id);
        ForgetIfUnheld(id);
    }
    void ShowWindows(const std::shared_ptr<DocumentFileHandler>& handler) override {
        Forward(handler, Facade().windows.showWindows);
    }
    void CloseWindows(const std::shared_ptr<DocumentFileHandler>& handler) override {
        Forward(handler, Facade().windows.closeWindows);
    }
    void UpdateWindows(const std::shared_ptr<DocumentFileHandler>& handler) override {
        Forward(handler, Facade().windows.updateWindows);
    }

private:
    static void Forward(const std::shared_ptr<DocumentFileHandler>& handler, void (*call)(DocumentId)) {
        for (auto& [id, held] : Facade().documents)
            if (held.handler == handler) {
                if (call) call(id);
                return;
            }
    }
};

// The core's message boxes as prompts of the shell.
class PromptedMessageBoxes final : public CoreUI::IMessageBoxes {
public:
    CoreUI::BoxAnswer Show(const CoreUI::BoxRequest& request) override {
        ShellPrompts::MessageRequest message;
        message.text = request.text.s;
        message.caption = request.caption.s;
        switch (request.buttons) {
        case CoreUI::BoxButtons::kOk: message.buttons = ShellPrompts::Buttons::kOk; break;
        case CoreUI::BoxButtons::kOkCancel: message.buttons = ShellPrompts::Buttons::kOkCancel; break;
        case CoreUI::BoxButtons::kYesNo: message.buttons = ShellPrompts::Buttons::kYesNo; break;
        }
        switch (request.icon) {
        case CoreUI::BoxIcon::kError: message.icon = ShellPrompts::Icon::kError; break;
        case CoreUI::BoxIcon::kWarning: message.icon = ShellPrompts::Icon::kWarning; break;
        case CoreUI::BoxIcon::kInformation: message.icon = ShellPrompts::Icon::kInformation; break;
        case CoreUI::BoxIcon::kQuestion: message.icon = ShellPrompts::Icon::kQuestion; break;
        }
        message.defaultButton = request.secondIsDefault ? 1 : 0;
        switch (ShellPrompts::Current()->Message(message)) {
        case ShellPrompts::Answer::kOk: return CoreUI::BoxAnswer::kOk;
        case ShellPrompts::Answer::kYes: return CoreUI::BoxAnswer::kYes;
        case ShellPrompts::Answer::kNo: return CoreUI::BoxAnswer::kNo;
        case ShellPrompts::Answer::kCancel: break;
        }
        // A box without a Cancel button closed anyway answers as its own dismissal does.
        return request.buttons == CoreUI::BoxButtons::kOk      ? CoreUI::BoxAnswer::kOk
               : request.buttons == CoreUI::BoxButtons::kYesNo ? CoreUI::BoxAnswer::kNo
                                                               : CoreUI::BoxAnswer::kCancel;
    }
};

std::vector<ShellPrompts::FileFilter> PromptFilters(const std::vector<DocumentUI::FileFilter>& filters) {
    std::vector<ShellPrompts::FileFilter> out;
    for (const auto& filter : filters) out.push_back({filter.description.s, filter.pattern.s});
    return out;
}

// The document handler's Open and Save dialogs as prompts of the shell.
class PromptedFileDialogs final : public DocumentUI::IFileDialogs {
public:
    DocumentUI::OpenAnswer AskOpen(const DocumentUI::OpenRequest& request) override {
        ShellPrompts::OpenRequest open;
        open.title = request.title.s;
        open.filters = PromptFilters(request.filters);
        open.multiple = request.allowMultiple;
        open.bufferUnits = request.bufferUnits;
        DocumentUI::OpenAnswer answer;
        for (auto& path : ShellPrompts::Current()->OpenFiles(open)) answer.paths.emplace_back(std::move(path));
        return answer;
    }
    std::optional<DocumentUI::SaveAnswer> AskSave(const DocumentUI::SaveRequest& request) override {
        ShellPrompts::SaveRequest save;
        save.title = request.title.s;
        save.filters = PromptFilters(request.filters);
        save.filter = request.selectedFilter;
        save.proposedName = request.proposedName.s;
        save.bufferUnits = request.bufferUnits;
        const auto chosen = ShellPrompts::Current()->SaveFile(save);
        if (!chosen) return std::nullopt;
        return DocumentUI::SaveAnswer{UTF8String(chosen->path), chosen->filter};
    }
};

// The map size check's questions as message boxes. Only the UI thread may show one: asked on any
// other thread, the question takes its default answer, No.
class AskingSizeQuestions final : public MapSizeCheck::IAsker {
public:
    bool AskYesNo(const UTF8String& caption, const UTF8String& message) override {
        if (std::this_thread::get_id() != fUIThread) return false;
        return CoreUI::AskYesNo(caption, message, false);
    }

private:
    const std::thread::id fUIThread = std::this_thread::get_id();
};

// The map gallery walks the catalogue as the projection menus show it.
std::vector<std::vector<UTF8String>> CatalogueInMenuOrder() {
    std::vector<ProjectionHierarchy::NameRecord> names;
    ProjectionHierarchy::ListUniqueProjectionNames(ProjectionHierarchy::Build(), {}, names);
    std::vector<std::vector<UTF8String>> projections;
    for (auto& name : names) projections.push_back({std::move(name)});
    return projections;
}

}  // namespace

std::shared_ptr<DocumentFileHandler> HandlerOf(DocumentId document) {
    auto& documents = Facade().documents;
    const auto found = documents.find(document);
    return found == documents.end() ? nullptr : found->second.handler;
}

void EndRunningScript() noexcept {
    ReportingErrors([] {
        if (LuaScripting::ScriptThreadEnded()) return;
        LuaScripting::CancelScript();
        // The script notices the cancel at its next check; a call it waits on still runs here, so
        // that it is not left blocked on a UI thread that no longer dispatches.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kScriptEndSeconds);
        while (!LuaScripting::ScriptThreadEnded() && std::chrono::steady_clock::now() < deadline) {
            if (!cross_thread_dispatch_site::Process().DispatchOne()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

void Start(const WindowCallbacks& windows) noexcept {
    auto& state = Facade();
    state.windows = windows;
    ReportingErrors([&] {
        state.previousManager = DocumentUI::SetWindowManager(std::make_shared<ShellWindowManager>());
        state.previousBoxes = CoreUI::SetMessageBoxes(std::make_shared<PromptedMessageBoxes>());
        state.previousFileDialogs = DocumentUI::SetFileDialogs(std::make_shared<PromptedFileDialogs>());
        state.previousNewMapDialogs = NewMapDialogs::SetDialogs(std::make_shared<ShellNewMapDialogs>());
        state.previousSizeAsker = MapPageItem::InstallSizeAsker(std::make_shared<AskingSizeQuestions>());
        state.previousPageViewer = CoreUI::SetPageViewer(std::make_shared<WinForms::DialogPageViewer>());
        state.previousExportDialog = ExportDocument::SetExportFileDialog(std::make_shared<ShellExport::PromptedExportFileDialog>());
        // A file that grows past the process's file-size limit must fail its write (which the
        // export and the save report, leaving the old file whole), not end the program.
        state.previousFileSizeSignal = std::signal(SIGXFSZ, SIG_IGN);
        AutoTest::InstallNameSource(CatalogueInMenuOrder);
        // The core's notification that errors are queued lands here; the frame learns of it on
        // its next timer tick (threads of the core never call the window system).
        state.errorWindow = platform::CreateWindow([](std::uint32_t message, std::uintptr_t, std::intptr_t) {
            if (message == ErrorMessages::kErrorNotification) gErrorsNotified = true;
        });
        ErrorMessages::SetMainWindow(state.errorWindow);
        PreferenceStore::Load();
    });
}

void SetProgramPath(const std::string& path) noexcept {
    ReportingErrors([&] { platform::SetExecutablePath(path); });
}

void Stop() noexcept {
    auto& state = Facade();
    EndRunningScript();
    UninstallMenus();
    InstallProgressDialog(nullptr);
    ReportingErrors([&] {
        PreferenceStore::SaveIfChanged();
        ThreadRenderedMessageWindows::Get().Destroy();
        if (ErrorMessages::MainWindow() == state.errorWindow) ErrorMessages::SetMainWindow(0);
        platform::DestroyWindow(state.errorWindow);
        state.errorWindow = 0;
        DocumentUI::SetWindowManager(state.previousManager);
        CoreUI::SetMessageBoxes(state.previousBoxes);
        DocumentUI::SetFileDialogs(state.previousFileDialogs);
        NewMapDialogs::SetDialogs(state.previousNewMapDialogs);
        MapPageItem::InstallSizeAsker(state.previousSizeAsker);
        CoreUI::SetPageViewer(state.previousPageViewer);
        ExportDocument::SetExportFileDialog(state.previousExportDialog);
        if (state.previousFileSizeSignal != SIG_ERR) std::signal(SIGXFSZ, state.previousFileSizeSignal);
        AutoTest::Stop();
        AutoTest::InstallNameSource({});
    });
    state.windows = {};
}

bool OpenDocumentFile(const std::string& path, std::string& error) noexcept {
    error.clear();
    bool opened = false;
    try {
        // A file the core gives nothing for has been reported by the core already, with its
        // reason: a second, vaguer box would only repeat it.
        opened = DocumentFileHandler::OpenPath(UTF8String(path)) != nullptr;
    } catch (const cancel_exception&) {
        // The user stopped the open (a question answered Cancel): nothing to report.
    } catch (const std::exception& e) {
        error = ErrorMessages::FromException(e).s;
    } catch (...) {
        error = "Unknown exception (not a std::exception)";
    }
    return opened;
}

bool IsPlaceableImageName(const std::string& name) noexcept {
    bool placeable = false;
    ReportingErrors([&] {
        for (const char* extension : {"jpeg", "jpg", "tiff", "tif", "psb", "psd"})
            if (File::HasExtension(UTF8String(name), UTF8String(extension))) placeable = true;
    });
    return placeable;
}

void WarnIfDatabasesMissing() noexcept {
    ReportingErrors([] { Databases::WarnIfMissing(); });
}

void NewDocument() noexcept {
    ReportingErrors([] { DocumentFileHandler::New(); });
}

void OpenWithDialog() noexcept {
    ReportingErrors([] { DocumentFileHandler::Open(); });
}

void RetainDocument(DocumentId document) noexcept {
    ReportingErrors([&] {
        auto& documents = Facade().documents;
        const auto found = documents.find(document);
        if (found == documents.end()) return;
        if (found->second.holds++ == 0) DocumentFileHandler::AddOpenDocument(found->second.handler);
    });
}

void ReleaseDocument(DocumentId document) noexcept {
    ReportingErrors([&] {
        auto& documents = Facade().documents;
        const auto found = documents.find(document);
        if (found == documents.end() || found->second.holds == 0) return;
        if (--found->second.holds > 0) return;
        const auto handler = std::move(found->second.handler);
        documents.erase(found);
        DocumentFileHandler::RemoveOpenDocument(handler);
    });
}

std::string DocumentTitle(DocumentId document) noexcept {
    std::string title = "Untitled";
    ReportingErrors([&] {
        if (const auto handler = HandlerOf(document)) title = handler->GetTitle().s;
    });
    return title;
}

bool DocumentModified(DocumentId document) noexcept {
    bool modified = false;
    ReportingErrors([&] {
        if (const auto handler = HandlerOf(document)) modified = handler->IsModified();
    });
    return modified;
}

bool DocumentHasPath(DocumentId document) noexcept {
    const auto handler = HandlerOf(document);
    return handler && handler->HasPath();
}

bool SaveDocument(DocumentId document) noexcept {
    bool saved = false;
    ReportingErrors([&] {
        if (const auto handler = HandlerOf(document)) {
            handler->SaveOrSaveAs();
            saved = !handler->IsModified();
        }
    });
    return saved;
}

bool RunDocumentCommand(DocumentId document, CommandId command) noexcept {
    return ReportingErrors([&] {
        const auto handler = HandlerOf(document);
        if (!handler) return;
        switch (command) {
        case CommandId::kSaveAs: handler->SaveAs(); break;
        case CommandId::kSaveACopy: handler->SaveACopy(); break;
        case CommandId::kRevert: handler->Revert(); break;
        case CommandId::kExportDatabase: handler->ExportGeneralReprojectionDatabase(); break;
        default: break;
        }
    });
}

const std::vector<CommandRow>& Commands() noexcept {
    // Made once, before any window asks (the frame asks when it is created); a failure to make it
    // would be a failure to allocate a few kilobytes at start-up.
    static const std::vector<CommandRow> rows = [] {
        std::vector<CommandRow> made;
        for (const auto& command : DocumentViewCommands::Table())
            made.push_back({Number(command.id), command.item, command.frameAsks});
        return made;
    }();
    return rows;
}

void SubscribeChangeCounts(const void* key, void (*changed)(const void* key)) noexcept {
    ReportingErrors([&] {
        Notifications::Instance().Subscribe(Notifications::kManageChangeCounts, key, [key, changed] { changed(key); });
    });
}

void SubscribeRedrawAllViews(const void* key, void (*redraw)(const void* key)) noexcept {
    ReportingErrors([&] {
        Notifications::Instance().Subscribe(Notifications::kRedrawAllModelViews, key, [key, redraw] { redraw(key); });
    });
}

void SubscribeRedrawAllRulers(const void* key, void (*redraw)(const void* key)) noexcept {
    ReportingErrors([&] {
        Notifications::Instance().Subscribe(Notifications::kRedrawAllRulers, key, [key, redraw] { redraw(key); });
    });
}

void SubscribeScreenResolution(const void* key, void (*changed)(const void* key)) noexcept {
    ReportingErrors([&] {
        Notifications::Instance().Subscribe(Notifications::kScreenResolutionChanged, key, [key, changed] { changed(key); });
    });
}

void RedrawAllViews() noexcept {
    ReportingErrors([] { Notifications::Instance().Send(Notifications::kRedrawAllModelViews); });
}

void RedrawAllRulers() noexcept {
    ReportingErrors([] { Notifications::Instance().Send(Notifications::kRedrawAllRulers); });
}

void ScreenResolutionChanged() noexcept {
    ReportingErrors([] { Notifications::Instance().Send(Notifications::kScreenResolutionChanged); });
}

void UnsubscribeNotifications(const void* key) noexcept {
    ReportingErrors([&] { Notifications::Instance().UnsubscribeWindow(key); });
}

void PostError(const std::string& text) noexcept { ErrorMessages::Post(UTF8String(text)); }

bool PopError(std::string& text) noexcept {
    bool popped = false;
    ReportingErrors([&] {
        UTF8String out;
        popped = ErrorMessages::Pop(out);
        if (popped) text = std::move(out.s);
    });
    return popped;
}

void RemoveMatchingErrors(const std::string& text) noexcept {
    ReportingErrors([&] { ErrorMessages::RemoveMatching(UTF8String(text)); });
}

void ReportCurrentException() noexcept {
    ReportingErrors([] { std::rethrow_exception(std::current_exception()); });
}

void ReportAssertion(const char* expression) noexcept {
    ReportingErrors([&] { AssertionFailed("framework/src/win/shell", 0, expression ? expression : ""); });
}

bool Tick() noexcept {
    // The store clears its changed mark before it writes: a failing write is reported once, not
    // on every tick.
    ReportingErrors([] { PreferenceStore::SaveIfChanged(); });
    ReportingErrors([] {
        platform::DispatchPendingMessages();
        auto& window = ThreadRenderedMessageWindows::Get();
        window.Pump();
        window.Tick();
        // The map gallery of the Test menu places its next map (or waits for the last to draw).
        AutoTest::Step();
    });
    // One call a worker (a script) handed to the UI thread, as each tick of the frame runs; also
    // when the work above failed, so that a waiting script is never starved.
    ReportingErrors([] { cross_thread_dispatch_site::Process().DispatchOne(); });
    return gErrorsNotified.exchange(false);
}

Placement ReadPlacement(const std::string& key, const Placement& defaults) noexcept {
    Placement placement = defaults;
    ReportingErrors([&] {
        const Rect2 fallback(defaults.left, defaults.top, defaults.right, defaults.bottom);
        const Rect2 rect = GetRectPreference(UTF8String(key + ".windowRect"), fallback);
        placement.left = rect.x0;
        placement.top = rect.y0;
        placement.right = rect.x1;
        placement.bottom = rect.y1;
        placement.maximized = PreferenceStore::GetBool(UTF8String(key + ".isMaximized"), false);
        placement.visible = PreferenceStore::GetBool(UTF8String(key + ".visible"), defaults.visible);
    });
    return placement;
}

void WritePlacement(const std::string& key, const Placement& placement) noexcept {
    ReportingErrors([&] {
        SetRectPreference(UTF8String(key + ".windowRect"),
                          Rect2(placement.left, placement.top, placement.right, placement.bottom));
        PreferenceStore::SetBool(UTF8String(key + ".isMaximized"), placement.maximized);
        PreferenceStore::SetBool(UTF8String(key + ".visible"), placement.visible);
    });
}

bool SpecialSettingBool(const std::string& path, bool defaultValue) noexcept {
    bool value = defaultValue;
    ReportingErrors([&] { value = SpecialSettings::GetBool(path.c_str(), defaultValue); });
    return value;
}

bool PreferenceBool(const std::string& key, bool defaultValue) noexcept {
    bool value = defaultValue;
    ReportingErrors([&] { value = PreferenceStore::GetBool(UTF8String(key), defaultValue); });
    return value;
}

namespace {

struct PngMemoryReader {
    const std::uint8_t* next;
    const std::uint8_t* end;
};

// libpng ends a failed decode by jumping back to DecodePNG's setjmp: the callbacks must not throw
// through its C frames.
void ShellPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ShellPngWarning(png_structp, png_const_charp) {}

void ShellPngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
    // Never a byte beyond the resource: a short picture fails as a damaged one does.
    if (std::size_t(reader->end - reader->next) < length) png_error(png, "p->next + length <= p->end");
    std::memcpy(out, reader->next, length);
    reader->next += length;
}

constexpr int kLargestPngSide = 16384;

}  // namespace

bool DecodePNG(const void* data, std::size_t size, int& width, int& height, std::vector<std::uint8_t>& pixels) noexcept {
    width = height = 0;
    pixels.clear();
    if (!data || size == 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ShellPngError, ShellPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngMemoryReader reader{static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size};
    // Everything the jump may skip lives outside this frame's automatic variables that change
    // after setjmp (pixels is a reference, rows is made before).
    std::vector<png_bytep> rows;
    bool accepted = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &reader, ShellPngRead);
        png_read_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info);
        const png_uint_32 h = png_get_image_height(png, info);
        const int depth = png_get_bit_depth(png, info);
        const int type = png_get_color_type(png, info);
        if (depth == 8 && (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_RGBA) && w > 0 && h > 0 &&
            w <= png_uint_32(kLargestPngSide) && h <= png_uint_32(kLargestPngSide)) {
            png_set_bgr(png);
            const bool rgba = type == PNG_COLOR_TYPE_RGBA;
            pixels.assign(std::size_t(w) * h * 4, 0);
            rows.resize(h);
            // Rows are decoded packed (3 or 4 bytes a pixel) at the start of each 4-byte row.
            for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + std::size_t(y) * w * 4;
            png_read_image(png, rows.data());
            for (png_uint_32 y = 0; y < h; ++y) {
                if (rgba) WinPixels::PremultiplyBGRA(rows[y], w);
                else WinPixels::ExpandBGRToBGRA(rows[y], w);
            }
            width = int(w);
            height = int(h);
            accepted = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!accepted) {
        width = height = 0;
        pixels.clear();
    }
    return accepted;
}

std::string VersionLine() noexcept {
    std::string line = "Version";
    ReportingErrors([&] { line = "Version " + AppInfo::Version().s + " " + AppInfo::Platform().s; });
    return line;
}

// ---- the progress dialog --------------------------------------------------------------------------
namespace {

class ThreadWorker final : public WinProgress::IWorker {
public:
    explicit ThreadWorker(thread_base& thread) : fThread(thread) {}
    void Start() override { fThread.Start(); }
    bool WaitUpTo(int milliseconds) override { return fThread.TimedJoin(milliseconds / 1000.0); }
    bool TryJoin() override { return fThread.TryJoin(); }
    void Cancel() override { fThread.Cancel(); }
    void Join() override { fThread.Join(); }

private:
    thread_base& fThread;
};

std::atomic<void (*)(WinProgress::ProgressRun&)> gShowProgress{nullptr};

void RunBehindProgressDialog(thread_base& thread, bool determinate) {
    ThreadWorker worker(thread);
    WinProgress::ProgressRun run(worker, determinate);
    if (!run.StartAndWaitBriefly())
        if (const auto show = gShowProgress.load()) show(run);
    run.Finish();
}

}  // namespace

void InstallProgressDialog(void (*show)(WinProgress::ProgressRun& run)) noexcept {
    gShowProgress = show;
    ProgressDialog::InstallRunner(show ? RunBehindProgressDialog : nullptr);
}

// ---- the frame's menus ----------------------------------------------------------------------------
namespace {

// The core's menu model over the shell's menus.
class ShellMenuBackend final : public CoreUI::IMenuBackend {
public:
    explicit ShellMenuBackend(const MenuBackend& shell) : fShell(shell) {}
    CoreUI::MenuHandle CreateMenu() override { return fShell.createMenu(); }
    void DestroyMenu(CoreUI::MenuHandle menu) override { fShell.destroyMenu(menu); }
    void AppendString(CoreUI::MenuHandle menu, std::uint32_t command, const UTF8String& text) override {
        fShell.appendString(menu, command, text.s);
    }
    void AppendSubMenu(CoreUI::MenuHandle menu, std::uint32_t command, const UTF8String& text,
                       CoreUI::MenuHandle subMenu) override {
        fShell.appendSubMenu(menu, command, text.s, subMenu);
    }
    void AppendSeparator(CoreUI::MenuHandle menu) override { fShell.appendSeparator(menu); }
    int ItemCount(CoreUI::MenuHandle menu) override { return fShell.itemCount(menu); }
    void DeleteAt(CoreUI::MenuHandle menu, int position) override { fShell.deleteAt(menu, position); }
    void EnableCommand(CoreUI::MenuHandle menu, std::uint32_t command, bool enabled) override {
        fShell.enableCommand(menu, command, enabled);
    }
    void SetCheckMark(CoreUI::MenuHandle menu, std::uint32_t command, CoreUI::CheckMark mark) override {
        fShell.setCheckMark(menu, command, int(mark));
    }

private:
    MenuBackend fShell;
};

// The keyboard as the shell reads it; the screen's resolution stays the previous service's.
class ShellInputState final : public CoreUI::IInputState {
public:
    ShellInputState(unsigned (*modifierKeys)(), std::shared_ptr<CoreUI::IInputState> screen)
        : fModifierKeys(modifierKeys), fScreen(std::move(screen)) {}
    unsigned ModifierKeys() override { return fModifierKeys(); }
    double ScreenPixelsPerInch() override { return fScreen ? fScreen->ScreenPixelsPerInch() : 96.0; }

private:
    unsigned (*fModifierKeys)();
    std::shared_ptr<CoreUI::IInputState> fScreen;
};

struct FrameMenusState {
    bool installed = false;
    std::shared_ptr<CoreUI::IMenuBackend> previousBackend;
    std::shared_ptr<CoreUI::IInputState> previousInput;
    // Owned here, not through ProjectionMenus::Current: they must go before the shell's menu
    // backend does.
    std::shared_ptr<ProjectionMenus> projectionMenus;
    std::shared_ptr<ScriptMenus::ScriptMenu> scriptMenu;
};

FrameMenusState& FrameMenus() {
    static FrameMenusState state;
    return state;
}

}  // namespace

std::shared_ptr<ProjectionMenus> CurrentProjectionMenus() { return FrameMenus().projectionMenus; }

void InstallMenus(const MenuBackend& backend) noexcept {
    auto& menus = FrameMenus();
    ReportingErrors([&] {
        auto previousBackend = CoreUI::SetMenuBackend(std::make_shared<ShellMenuBackend>(backend));
        auto previousInput = CoreUI::SetInputState(nullptr);
        CoreUI::SetInputState(std::make_shared<ShellInputState>(backend.modifierKeys, previousInput));
        if (!menus.installed) {
            menus.previousBackend = std::move(previousBackend);
            menus.previousInput = std::move(previousInput);
        }
        menus.installed = true;
    });
}

void UninstallMenus() noexcept {
    auto& menus = FrameMenus();
    ReportingErrors([&] {
        menus.scriptMenu.reset();
        menus.projectionMenus.reset();
        if (!menus.installed) return;
        CoreUI::SetMenuBackend(std::move(menus.previousBackend));
        CoreUI::SetInputState(std::move(menus.previousInput));
        menus.installed = false;
    });
}

bool BuildProjectionMenus(const std::vector<std::uintptr_t>& popUps) noexcept {
    auto& menus = FrameMenus();
    return ReportingErrors([&] {
        menus.projectionMenus.reset();
        const std::vector<CoreUI::MenuHandle> handles(popUps.begin(), popUps.end());
        menus.projectionMenus = std::make_shared<ProjectionMenus>(handles);
    });
}

void ResetProjectionChecks() noexcept {
    ReportingErrors([] {
        if (const auto& menus = FrameMenus().projectionMenus) menus->ResetChecks();
    });
}

bool IsProjectionCommand(int command) noexcept {
    const auto& menus = FrameMenus().projectionMenus;
    return command > 0 && menus && menus->OwnsCommand(std::uint32_t(command));
}

std::string ProjectionNameOf(int command) noexcept {
    std::string name;
    ReportingErrors([&] {
        if (IsProjectionCommand(command)) name = FrameMenus().projectionMenus->GetProjectionName(std::uint32_t(command)).s;
    });
    return name;
}

bool BuildScriptMenu(std::uintptr_t popUp) noexcept {
    auto& menus = FrameMenus();
    return ReportingErrors([&] {
        menus.scriptMenu.reset();
        menus.scriptMenu = std::make_shared<ScriptMenus::ScriptMenu>(CoreUI::MenuHandle(popUp), LuaScripting::MenuRunner());
    });
}

void RebuildScriptMenu() noexcept {
    ReportingErrors([] {
        if (const auto& menu = FrameMenus().scriptMenu) menu->Rebuild();
    });
}

bool IsScriptCommand(int command) noexcept {
    const auto& menu = FrameMenus().scriptMenu;
    return command > 0 && menu && menu->OwnsCommand(std::uint32_t(command));
}

void RunScriptCommand(DocumentId document, int command) noexcept {
    ReportingErrors([&] {
        const auto& menu = FrameMenus().scriptMenu;
        if (!menu) return;
        const auto handler = HandlerOf(document);
        menu->HandleCommand(std::uint32_t(command), handler ? handler->GetModel() : nullptr);
    });
}

std::vector<RecentFile> RecentFiles() noexcept {
    std::vector<RecentFile> files;
    ReportingErrors([&] {
        std::vector<::RecentFiles::Entry> entries;
        ::RecentFiles::GetEntries(entries);
        for (const auto& entry : entries) files.push_back({entry.displayName.s, entry.path.s});
    });
    return files;
}

void ClearRecentFiles() noexcept {
    ReportingErrors([] { ::RecentFiles::Clear(); });
}

void OpenRecentFile(const std::string& path) noexcept {
    ReportingErrors([&] {
        const UTF8String file(path);
        if (!File::Exist(file)) ::RecentFiles::Remove(file);
        DocumentFileHandler::OpenPath(file);
    });
}

// ---- the frame's application commands (FrameCommands) ---------------------------------

bool NewMapHasChoice(int choice) noexcept {
    bool has = false;
    ReportingErrors([&] {
        const NewMapPreferences& settings = NewMapPreferences::Get();
        switch (choice) {
        case kNewMapDatabases: has = settings.HasDatabases(); break;
        case kNewMapGraticule: has = settings.HasGraticule(); break;
        case kNewMapLineStyles: has = settings.HasLineStyles(); break;
        default: break;
        }
    });
    return has;
}

void EditNewMapChoice(int choice) noexcept {
    ReportingErrors([&] {
        switch (choice) {
        case kNewMapDatabases: NewMapPreferences::EditDatabases(); break;
        case kNewMapGraticule: NewMapPreferences::EditGraticule(); break;
        case kNewMapLineStyles: NewMapPreferences::EditLineStyles(); break;
        default: break;
        }
    });
}

void ResetNewMapChoice(int choice) noexcept {
    ReportingErrors([&] {
        NewMapPreferences& settings = NewMapPreferences::Get();
        switch (choice) {
        case kNewMapDatabases: settings.ResetDatabases(); break;
        case kNewMapGraticule: settings.ResetGraticule(); break;
        case kNewMapLineStyles: settings.ResetLineStyles(); break;
        default: break;
        }
    });
}

void RunSelfTests() noexcept {
    ReportingErrors([] { UnitTests::RunAll(); });
}

std::string RunBenchmarks() noexcept {
    std::string path;
    ReportingErrors([&] { path = Benchmarks::RunAll().s; });
    return path;
}

std::string WebPageAddress(int page) noexcept {
    if (page < kWebReleaseNotes || page > kWebReportBug) return {};
    std::string address;
    ReportingErrors([&] { address = WebLinks::Address(static_cast<WebLinks::Page>(page)).s; });
    return address;
}

void OpenWebPage(int page) noexcept {
    const std::string address = WebPageAddress(page);
    if (address.empty()) return;
    ReportingErrors([&] { CoreUI::OpenWithShell(UTF8String(address)); });
}

std::string SampleDocumentsFolder() noexcept {
    std::string folder;
    ReportingErrors([&] { folder = File::FindShippedFolder(File::kSampleDocumentsFolder).s; });
    return folder;
}

std::string UsersManualPath() noexcept {
    UTF8String path;
    return AppInfo::ManualPath(path) ? path.s : std::string();
}

const char* const kPDFReaderDownloadAddress = "https://get.adobe.com/reader/";

void OfferPDFReader() noexcept {
    ReportingErrors([] {
        if (CoreUI::AskYesNo(UTF8String("No PDF Reader"),
                             UTF8String("You cannot view the User's Manual until you install a PDF reader on your "
                                        "computer.  Would you like to download Adobe Reader?"),
                             true))
            CoreUI::OpenWithShell(UTF8String(kPDFReaderDownloadAddress));
    });
}

void ShowFontList() noexcept { ReportingErrors([] { ShowFontListPage(); }); }

void ShowCredits() noexcept {
    ReportingErrors([] {
        WinForms::CreditsDlgManager::ShowProgramFolderPage(UTF8String("credits.html"), UTF8String("Credits"));
    });
}

void ShowPreferences() noexcept {
    ReportingErrors([] { WinForms::PreferencesDlgManager::Run(); });
}

void ShowPersistHistory(DocumentId document) noexcept {
    ReportingErrors([&] {
        if (const auto handler = HandlerOf(document)) ShowPersistHistoryPage(handler->GetModel());
    });
}

}  // namespace ShellFacade
