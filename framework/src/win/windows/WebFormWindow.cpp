/*
 * Hosts the system's web browser control inside a child window and shows the page's plain text
 * when the browser is absent or slow. The window procedure makes one reference-counted host per
 * window and turns window text and messages into calls on it. The host passes addresses to its
 * session, which reaches files, navigation and parent notifications back through the platform
 * methods the host implements. Browser events return through a dispatch interface and end the wait
 * for a page. The window keeps one reference from WM_CREATE to WM_DESTROY, and the browser must be
 * closed before that one is dropped.
 */
#include "win/windows/WebFormWindow.h"

#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/portable/WebForm.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtmdid.h>
#include <mshtmhst.h>
#include <mshtml.h>
#include <ocidl.h>
#include <richedit.h>

#include <map>
#include <set>
#include <string>

const wchar_t WebFormWindow::kClassName[] = L"WebformClass";

namespace {

using WebForm::Text;

constexpr UINT_PTR kFallbackTimer = 1;
// Go starts this wait while the session is loading, and a completed document stops it. A page that
// completes after 400 ms never shows its text. One that needs 3 seconds shows the text from about
// the first second until the browser takes over.
constexpr UINT kFallbackWait = 1000;  // milliseconds without a document before the text shows
constexpr LONG kDownloadControl = 0x40000070;  // silent; images, videos and background sounds

const wchar_t* Wide(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
// wchar_t has 16 bits on Windows, so the casts here and in Wide keep the code units as they are. A
// null pointer gives an empty text; a caller that must tell null from empty has to check
// beforehand, as Go does.
Text FromWide(const wchar_t* text) {
    return text ? Text(reinterpret_cast<const char16_t*>(text), std::size_t(lstrlenW(text))) : Text();
}

class TWebf;
// The set decides how long the message hook lives: it is installed with the first web form and
// removed with the last. The map beside it lets the hook find the host from a window handle.
std::set<TWebf*> gWebforms;
std::map<HWND, TWebf*> gWebformWindows;
HHOOK gWebformHook = nullptr;

// A nested interface of the host: its IUnknown is the host's, so the host lives while any of its
// interfaces is held.
template <class Interface>
struct Nested : Interface {
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    TWebf* fHost = nullptr;
};

// The browser's host: the site, frame, event and UI-handler interfaces the browser asks for, and
// the platform of the control's session.
class TWebf final : public IUnknown, public WebForm::IPlatform {
public:
    explicit TWebf(HWND window)
        : fWindow(window), fSession(*this) {
        // The style has to be read here, because WM_CREATE strips the scroll bits once the browser
        // exists. GetHostInfo later answers from this saved flag.
        fWantsScrollBars = (GetWindowLongW(window, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) != 0;
    }

    // ---- IUnknown ----
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        // Each interface lives in its own nested object, but IUnknown is answered with the host
        // itself, so a caller that compares identities sees one object. IOleWindow is a base of
        // both the site and the frame, and the site answers for it. The frame also serves
        // IOleInPlaceUIWindow, which it derives from.
        if (IsEqualIID(riid, IID_IUnknown)) *object = static_cast<IUnknown*>(this);
        else if (IsEqualIID(riid, IID_IOleClientSite)) *object = &fClientSite;
        else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite)) *object = &fInPlaceSite;
        else if (IsEqualIID(riid, IID_IOleInPlaceUIWindow) || IsEqualIID(riid, IID_IOleInPlaceFrame))
            *object = &fInPlaceFrame;
        else if (IsEqualIID(riid, IID_IDispatch)) *object = &fDispatch;
        else if (IsEqualIID(riid, IID_IDocHostUIHandler)) *object = &fUIHandler;
        else if (IsEqualIID(riid, IID_IDocHostShowUI)) *object = &fShowUI;
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&fReferences)); }
    // The count is shared by the host and its nested interfaces, so the last release through any
    // of them deletes the whole host. Nothing may touch members after this call unless another
    // reference is held.
    STDMETHODIMP_(ULONG) Release() override {
        const LONG count = InterlockedDecrement(&fReferences);
        if (count == 0) delete this;
        return ULONG(count);
    }


    struct TOleClientSite final : Nested<IOleClientSite> {
        STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
        STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
        STDMETHODIMP GetContainer(IOleContainer** container) override {
            *container = nullptr;
            return E_NOINTERFACE;
        }
        STDMETHODIMP ShowObject() override { return S_OK; }
        STDMETHODIMP OnShowWindow(BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    };
    struct TOleInPlaceSite final : Nested<IOleInPlaceSite> {
        STDMETHODIMP GetWindow(HWND* window) override {
            *window = fHost->fWindow;
            return S_OK;
        }
        STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
        STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
        STDMETHODIMP OnUIActivate() override { return S_OK; }
        // Tells the browser where it sits: the control's window is the frame, and the position and
        // clip rectangles are both its full client area. A null document window means that the
        // frame serves as the document window too.
        STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                      RECT* clip, OLEINPLACEFRAMEINFO* info) override {
            *frame = &fHost->fInPlaceFrame;
            // The frame pointer handed out counts as a reference that the browser releases later.
            // Counting it on the host is enough, since the nested frame forwards to the same
            // counter.
            fHost->AddRef();
            *document = nullptr;
            info->fMDIApp = FALSE;
            info->hwndFrame = fHost->fWindow;
            info->haccel = nullptr;
            info->cAccelEntries = 0;
            GetClientRect(fHost->fWindow, position);
            GetClientRect(fHost->fWindow, clip);
            return S_OK;
        }
        STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
        STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
        STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
        STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
        STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
        // An in-place object that wants another rectangle asks its site and moves only when the
        // site calls SetObjectRects. The request is granted unchanged, with the same rectangle for
        // position and clipping. While CreateBrowser is still running fBrowser is null and the
        // request has no effect.
        STDMETHODIMP OnPosRectChange(LPCRECT rect) override {
            IOleInPlaceObject* inPlace = nullptr;
            if (fHost->fBrowser &&
                SUCCEEDED(fHost->fBrowser->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
                inPlace->SetObjectRects(rect, rect);
                inPlace->Release();
            }
            return S_OK;
        }
    };
    struct TOleInPlaceFrame final : Nested<IOleInPlaceFrame> {
        STDMETHODIMP GetWindow(HWND* window) override {
            *window = fHost->fWindow;
            return S_OK;
        }
        STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP GetBorder(LPRECT) override { return E_NOTIMPL; }
        STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
        STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
        STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
        STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
        STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
        STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
        STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
        STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
        STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return E_NOTIMPL; }
    };
    // One object plays two roles: the browser asks it for the ambient download property, and it is
    // the sink for the browser's events. Both arrive as Invoke calls and are told apart by their
    // id in the host's Invoke.
    struct TDispatch final : Nested<IDispatch> {
        STDMETHODIMP GetTypeInfoCount(UINT* count) override {
            *count = 0;
            return S_OK;
        }
        STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_FAIL; }
        STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_FAIL; }
        STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                            UINT*) override {
            return fHost->Invoke(id, parameters, result);
        }
    };
    struct TDocHostUIHandler final : Nested<IDocHostUIHandler> {
        // S_OK tells the browser that the host has dealt with the menu, so its own context menu
        // does not appear.
        STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
        STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override {
            // Without the scroll styles at creation the page gets no scroll bars. With either
            // WS_HSCROLL or WS_VSCROLL the browser decides about both.
            info->dwFlags = DOCHOSTUIFLAG_NO3DOUTERBORDER | (fHost->fWantsScrollBars ? 0 : DOCHOSTUIFLAG_SCROLL_NO);
            return S_OK;
        }
        STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                            IOleInPlaceUIWindow*) override {
            return S_OK;
        }
        STDMETHODIMP HideUI() override { return S_OK; }
        STDMETHODIMP UpdateUI() override { return S_OK; }
        STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
        STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
        STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
        STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
        // S_FALSE means not handled here, so the browser goes on to process the key itself.
        // Returning S_OK would swallow its keyboard commands.
        STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
        STDMETHODIMP GetOptionKeyPath(LPOLESTR*, DWORD) override { return S_FALSE; }
        STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget**) override { return S_FALSE; }
        STDMETHODIMP GetExternal(IDispatch** external) override {
            *external = nullptr;
            return S_FALSE;
        }
        STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override {
            *out = nullptr;
            return S_FALSE;
        }
        STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** out) override {
            *out = nullptr;
            return S_FALSE;
        }
    };
    struct TDocHostShowUI final : Nested<IDocHostShowUI> {
        // S_OK with IDCANCEL stands for a message box that was shown and cancelled, so the browser
        // opens none of its own and a page cannot block the program with one.
        STDMETHODIMP ShowMessage(HWND, LPOLESTR, LPOLESTR, DWORD, LPOLESTR, DWORD, LRESULT* result) override {
            *result = IDCANCEL;
            return S_OK;
        }
        STDMETHODIMP ShowHelp(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch*) override { return S_OK; }
    };

    // Creates the browser in place; false (nothing held) when any step fails.
    bool CreateBrowser() {
        // The nested objects forward even AddRef to the host, so their back pointers must be set
        // before SetClientSite hands the first of them to the browser.
        fClientSite.fHost = fInPlaceSite.fHost = fInPlaceFrame.fHost = fDispatch.fHost = fUIHandler.fHost =
            fShowUI.fHost = this;
        IOleObject* object = nullptr;
        if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                    reinterpret_cast<void**>(&object))))
            return false;
        RECT client;
        GetClientRect(fWindow, &client);
        IConnectionPointContainer* container = nullptr;
        IConnectionPoint* point = nullptr;
        IWebBrowser2* browser = nullptr;
        // The chain stops at the first failure, leaving the later pointers null, which the
        // releases below rely on. The site is set before activation because DoVerb calls back into
        // it for the window and the rectangles. Events are connected before fBrowser is set, so no
        // navigation of the session's can run ahead of them.
        bool ok = SUCCEEDED(object->SetClientSite(&fClientSite)) &&
                  SUCCEEDED(object->SetHostNames(L"MyHost", L"MyDoc")) && SUCCEEDED(OleSetContainedObject(object, TRUE)) &&
                  SUCCEEDED(object->DoVerb(OLEIVERB_SHOW, nullptr, &fClientSite, 0, fWindow, &client)) &&
                  SUCCEEDED(object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) &&
                  SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)) &&
                  SUCCEEDED(point->Advise(&fDispatch, &fCookie)) &&
                  SUCCEEDED(object->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)));
        if (point) point->Release();
        if (container) container->Release();
        // The reference from QueryInterface passes to fBrowser, and CloseBrowser releases it. The
        // separate reference to the object is dropped below in either case.
        if (ok) fBrowser = browser;
        else {
            if (browser) browser->Release();
            object->Close(OLECLOSE_NOSAVE);
            object->SetClientSite(nullptr);
        }
        object->Release();
        return ok;
    }

    // Undoes CreateBrowser: events are disconnected first, then the object is closed and its site
    // taken away, which gives back the reference it holds on the host. Without a browser it does
    // nothing, so WM_DESTROY can call it in either case.
    void CloseBrowser() {
        if (!fBrowser) return;
        IConnectionPointContainer* container = nullptr;
        if (SUCCEEDED(fBrowser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) {
            IConnectionPoint* point = nullptr;
            if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point))) {
                point->Unadvise(fCookie);
                point->Release();
            }
            container->Release();
        }
        IOleObject* object = nullptr;
        fBrowser->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object));
        fBrowser->Release();
        // The pointer is cleared before Close, which can call back into the site. Such calls then
        // find no browser instead of one that is being shut down.
        fBrowser = nullptr;
        if (object) {
            object->Close(OLECLOSE_NOSAVE);
            object->SetClientSite(nullptr);
            object->Release();
        }
    }

    HRESULT Invoke(DISPID id, DISPPARAMS* parameters, VARIANT* result) {
        switch (id) {
        case DISPID_AMBIENT_DLCONTROL:
            if (result) {
                VariantInit(result);
                V_VT(result) = VT_I4;
                V_I4(result) = kDownloadControl;
            }
            return S_OK;
        case DISPID_BEFORENAVIGATE2: {
            // Arguments in reverse: cancel flag first, the address sixth from the end.
            if (!parameters || parameters->cArgs < 7) return S_OK;
            // With seven arguments in reverse order, index 6 is the browser object, 5 the address
            // and 0 the cancel flag. The address may be wrapped in references to other variants,
            // so the loop follows them down to the string; anything but a string counts as an
            // empty address.
            VARIANT* url = &parameters->rgvarg[5];
            while (V_VT(url) == (VT_BYREF | VT_VARIANT)) url = V_VARIANTREF(url);
            const Text address = V_VT(url) == VT_BSTR ? FromWide(V_BSTR(url)) : Text();
            VARIANT* cancel = &parameters->rgvarg[0];
            // The session sees every navigation with enough arguments, whatever the type of the
            // flag. The flag is written only when the session asks for it and the argument really
            // is a reference to a boolean.
            if (fSession.BeforeNavigate(address) && V_VT(cancel) == (VT_BYREF | VT_BOOL)) *V_BOOLREF(cancel) = VARIANT_TRUE;
            return S_OK;
        }
        case DISPID_DOCUMENTCOMPLETE:
            // The timer is stopped first so that it cannot bring the text back. ShowText(false)
            // then reveals the browser's windows, also when the fallback had already hidden them.
            KillTimer(fWindow, kFallbackTimer);
            ShowText(false);
            fSession.DocumentComplete();
            return S_OK;
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }

    // ---- WebForm::IPlatform ----
    Text TemporaryFolder() override {
        wchar_t folder[MAX_PATH + 1] = {};
        const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
        // GetTempPathW returns 0 on failure and the size it needs when the buffer is too small.
        // With MAX_PATH at 260, a length of 1 to 260 means that the folder was written, and other
        // results give an empty text.
        return length > 0 && length <= MAX_PATH ? FromWide(folder) : Text();
    }
    std::uint32_t TickCount() override { return GetTickCount(); }
    Created CreateNewFile(const Text& path, std::uintptr_t& handle) override {
        // CREATE_NEW fails when the name exists, so an existing file is never overwritten. That
        // case is reported as kNameTaken, apart from other failures, so the session can tell a
        // used name from a folder it cannot write to.
        const HANDLE file = CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Created::kNameTaken : Created::kFailed;
        }
        handle = std::uintptr_t(file);
        return Created::kCreated;
    }
    std::size_t WriteFile(std::uintptr_t handle, const void* bytes, std::size_t count) override {
        DWORD written = 0;
        return ::WriteFile(HANDLE(handle), bytes, DWORD(count), &written, nullptr) ? written : 0;
    }
    void CloseFile(std::uintptr_t handle) override { CloseHandle(HANDLE(handle)); }
    bool DeleteFile(const Text& path) override {
        // A file that is already gone counts as deleted, so deleting the same path twice succeeds
        // both times.
        return ::DeleteFileW(Wide(path)) || GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    void Navigate(const Text& url) override {
        if (!fBrowser) return;
        VARIANT flags;
        VariantInit(&flags);
        V_VT(&flags) = VT_I4;
        V_I4(&flags) = 0;
        const BSTR address = SysAllocString(Wide(url));
        fBrowser->Navigate(address, &flags, nullptr, nullptr, nullptr);
        SysFreeString(address);
    }
    void Notify(WebForm::Notification code) override {
        // The message is posted, not sent, so the parent handles it after the current browser
        // event or session call has returned. It looks like any control's notification: the
        // control's id in the low word, the code in the high word and the window in lParam.
        PostMessageW(GetParent(fWindow), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(fWindow), code), LPARAM(fWindow));
    }
    void DebugText(const char* text) override { OutputDebugStringA(text); }

    // ---- the control's messages ----
    void Go(const wchar_t* url) {
        const Text address = FromWide(url);
        // The session gets a null pointer for a null address and an empty text for an empty one,
        // so the two stay distinct.
        fSession.Go(url ? &address : nullptr);
        // Without a browser no completion event will ever come, so the text shows at once. With
        // one, the timer is started only if the session reports that it is loading.
        if (!fBrowser) ShowText(true);
        else if (fSession.Flags() & WebForm::kLoading) SetTimer(fWindow, kFallbackTimer, kFallbackWait, nullptr);
    }
    void Resize(int width, int height) {
        if (fBrowser) {
            fBrowser->put_Width(width);
            fBrowser->put_Height(height);
        }
        if (fText) MoveWindow(fText, 0, 0, width, height, TRUE);
    }
    void FallbackTimer() {
        // A window timer repeats until it is killed, so it is stopped on its first tick. The flag
        // is checked again because loading may have ended in the meantime.
        KillTimer(fWindow, kFallbackTimer);
        if (fSession.Flags() & WebForm::kLoading) ShowText(true);
    }
    void Copy() {
        // The text lies over the browser while it shows, so its selection is the one the user
        // sees. IsWindowVisible is also false when a parent window is hidden, and the command then
        // goes to the browser.
        if (fText && IsWindowVisible(fText)) {
            SendMessageW(fText, WM_COPY, 0, 0);
            return;
        }
        IOleCommandTarget* target = nullptr;
        if (fBrowser && SUCCEEDED(fBrowser->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&target)))) {
            target->Exec(&CGID_MSHTML, 15, 2, nullptr, nullptr);
            target->Release();
        }
    }
    // Returns a new reference that the caller must release, or null when there is no browser, no
    // document yet, or a document that is not HTML.
    IHTMLDocument2* Document() const {
        if (!fBrowser) return nullptr;
        IDispatch* dispatch = nullptr;
        IHTMLDocument2* document = nullptr;
        if (fBrowser->get_Document(&dispatch) == S_OK && dispatch) {
            dispatch->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document));
            dispatch->Release();
        }
        return document;
    }
    IHTMLElement* Element(const wchar_t* name) const {
        if (!name) return nullptr;
        IHTMLDocument2* document = Document();
        if (!document) return nullptr;
        IHTMLElement* element = nullptr;
        IHTMLElementCollection* all = nullptr;
        if (SUCCEEDED(document->get_all(&all)) && all) {
            VARIANT key, index;
            VariantInit(&key);
            VariantInit(&index);
            V_VT(&key) = VT_BSTR;
            V_BSTR(&key) = SysAllocString(name);
            IDispatch* item = nullptr;
            // The collection is searched by name or id with an empty index. When several elements
            // match, it returns a collection instead of an element; the query for IHTMLElement
            // then fails and the result is null.
            if (SUCCEEDED(all->item(key, index, &item)) && item) {
                item->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&element));
                item->Release();
            }
            // Frees the string allocated for the key. The element returned below carries its own
            // reference, which passes to the caller.
            VariantClear(&key);
            all->Release();
        }
        document->Release();
        return element;
    }

    HWND fWindow;
    IWebBrowser2* fBrowser = nullptr;
    WebForm::Session fSession;
    HWND fText = nullptr;
    // The text's font: fixed-pitch, so that the columns the text form gives a table line up.
    HFONT fTextFont = nullptr;

private:
    // Private, so that the host can be destroyed only through Release. The text window goes before
    // the font it draws with.
    ~TWebf() {
        if (fText) DestroyWindow(fText);
        if (fTextFont) DeleteObject(fTextFont);
    }

    // The page's text in a read-only rich edit over the whole control, or the browser again.
    void ShowText(bool show) {
        // The browser's own windows (children of the control beside the text) would paint over
        // the text: they are hidden while it shows.
        for (HWND child = GetWindow(fWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (child != fText) ShowWindow(child, show ? SW_HIDE : SW_SHOWNA);
        if (!show) {
            if (fText) ShowWindow(fText, SW_HIDE);
            return;
        }
        if (!fText) {
            RECT client;
            GetClientRect(fWindow, &client);
            // The class comes from Riched20.dll, which must be loaded in the process by now. If
            // creation fails, fText stays null and the next call tries again. Once made, the
            // window is kept and only hidden or filled anew.
            fText = CreateWindowExW(0, L"RichEdit20W", L"",
                                    WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0,
                                    client.right, client.bottom, fWindow, nullptr, GetModuleHandleW(nullptr), nullptr);
            if (!fText) return;
            SendMessageW(fText, EM_SETBKGNDCOLOR, 0, LPARAM(GetSysColor(COLOR_WINDOW)));
            SendMessageW(fText, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(8, 8));
            fTextFont = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
            if (fTextFont) SendMessageW(fText, WM_SETFONT, WPARAM(fTextFont), FALSE);
        }
        std::string html;
        // HTML held by the session wins over an address. Otherwise an address that names a local
        // file is read from disk, and for other addresses, or a file that cannot be opened, html
        // stays empty.
        if (!fSession.ShownHTML().empty()) {
            html = WinUIGlobals::ToUTF8(fSession.ShownHTML());
        } else if (const Text path = WebForm::LocalPathOf(fSession.ShownURL()); !path.empty()) {
            const HANDLE file = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                std::string bytes;
                char buffer[65536];
                DWORD got = 0;
                while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
                CloseHandle(file);
                html = WebForm::PageFileText(std::move(bytes));
            }
        }
        std::string text;
        for (char c : WebForm::HTMLText(html)) {
            // The text form ends lines with a bare line feed, while window text uses a pair:
            // "a\nb" becomes "a\r\nb".
            if (c == '\n') text += '\r';
            text += c;
        }
        SetWindowTextW(fText, WinUIGlobals::Wide(WinUIGlobals::FromUTF8(text)));
        ShowWindow(fText, SW_SHOWNA);
    }

    LONG fReferences = 0;
    bool fWantsScrollBars = false;
    DWORD fCookie = 0;
    TOleClientSite fClientSite;
    TOleInPlaceSite fInPlaceSite;
    TOleInPlaceFrame fInPlaceFrame;
    TDispatch fDispatch;
    TDocHostUIHandler fUIHandler;
    TDocHostShowUI fShowUI;
};

template <class Interface>
HRESULT Nested<Interface>::QueryInterface(REFIID riid, void** object) {
    return fHost->QueryInterface(riid, object);
}
template <class Interface>
ULONG Nested<Interface>::AddRef() {
    return fHost->AddRef();
}
template <class Interface>
ULONG Nested<Interface>::Release() {
    return fHost->Release();
}

// Null before WM_CREATE has stored the host and again after WM_DESTROY has cleared it. The cast is
// unchecked, so the window must be one of this class.
TWebf* WebfOf(HWND window) { return reinterpret_cast<TWebf*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

// Ctrl+C in a modal loop copies the selection of the web form that holds the focus.
LRESULT CALLBACK WebformHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0) {
        const MSG* message = reinterpret_cast<const MSG*>(lParam);
        // Ctrl+C arrives as character 3. The focus is usually in a window deep inside the browser,
        // so the parents are walked until one is a known control. The message is not consumed and
        // goes on to the next hook.
        if (message && message->message == WM_CHAR && message->wParam == 3)
            for (HWND window = message->hwnd; window; window = GetParent(window))
                if (const auto found = gWebformWindows.find(window); found != gWebformWindows.end()) {
                    found->second->Copy();
                    break;
                }
    }
    return CallNextHookEx(gWebformHook, code, wParam, lParam);
}

LRESULT CALLBACK WebformProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* webf = new TWebf(window);
        // The window's own reference, taken before CreateBrowser. The count starts at 0, so
        // otherwise a failed creation that takes its site back would drop it to 0 and delete the
        // host in use here.
        webf->AddRef();
        // Stored before the browser is created, so that messages reaching the window during
        // activation already find the host.
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(webf));
        // Without a browser the control still keeps its session and shows the page's text.
        if (webf->CreateBrowser()) {
            const LONG style = GetWindowLongW(window, GWL_STYLE);
            // The browser draws its own scroll bars, so the window's would be a second set. They
            // stay when no browser could be created.
            if (style & (WS_HSCROLL | WS_VSCROLL)) SetWindowLongW(window, GWL_STYLE, style & ~(WS_HSCROLL | WS_VSCROLL));
        }
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The text given at creation does not arrive as WM_SETTEXT, so the first address is taken
        // from the creation data.
        if (create->lpszName && create->lpszName[0]) webf->Go(create->lpszName);
        // Tested before the insert below, so the hook is set for the first control only. It covers
        // the current thread.
        if (gWebforms.empty() && !gWebformHook)
            gWebformHook = SetWindowsHookExW(WH_MSGFILTER, WebformHook, nullptr, GetCurrentThreadId());
        gWebforms.insert(webf);
        gWebformWindows[window] = webf;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    TWebf* webf = WebfOf(window);
    if (!webf) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        gWebforms.erase(webf);
        if (gWebforms.empty() && gWebformHook) {
            UnhookWindowsHookEx(gWebformHook);
            gWebformHook = nullptr;
        }
        gWebformWindows.erase(window);
        KillTimer(window, kFallbackTimer);
        webf->CloseBrowser();
        // Cleared before the release, because messages such as WM_NCDESTROY still follow. They
        // then take the default path instead of reaching a host that may be deleted.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        webf->Release();
        break;
    case WM_SIZE: webf->Resize(LOWORD(lParam), HIWORD(lParam)); break;
    case WM_SETTEXT: {
        // The default handler stores the window text first, so the text is already in place when
        // Go starts the navigation. Setting the window's text is thus how a caller navigates.
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        webf->Go(reinterpret_cast<const wchar_t*>(lParam));
        return result;
    }
    case WM_TIMER:
        if (wParam == kFallbackTimer) {
            webf->FallbackTimer();
            return 0;
        }
        break;
    case WebForm::kReady: {
        const std::uintptr_t file = webf->fSession.Ready();
        // The session's 0 for no file becomes INVALID_HANDLE_VALUE, the failure value callers know
        // from CreateFile.
        return file ? LRESULT(file) : LRESULT(INVALID_HANDLE_VALUE);
    }
    case WebForm::kSet: return LRESULT(webf->fSession.Set(FromWide(reinterpret_cast<const wchar_t*>(lParam))));
    case WebForm::kGetClickedURL: {
        const Text* url = webf->fSession.ClickedURL();
        // The pointer leads into a string the session owns. The caller must not free it and should
        // copy it before the control changes again; the same holds for a form value.
        return url ? LRESULT(url->c_str()) : 0;
    }
    case WebForm::kGetFormValue: {
        const Text* value = webf->fSession.FormValue(FromWide(reinterpret_cast<const wchar_t*>(lParam)));
        return value ? LRESULT(value->c_str()) : 0;
    }
    case WebForm::kGetDocument: return LRESULT(webf->Document());
    case WebForm::kGetBrowser:
        // The caller receives a reference of its own and must release it, as with the document and
        // element messages. Without a browser the answer is 0.
        if (webf->fBrowser) webf->fBrowser->AddRef();
        return LRESULT(webf->fBrowser);
    case WebForm::kGetElement: return LRESULT(webf->Element(reinterpret_cast<const wchar_t*>(lParam)));
    case WebForm::kCopy: webf->Copy(); return 0;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterWebformClass() {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WebformProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = WebFormWindow::kClassName;
    if (!RegisterClassW(&windowClass)) ShellAssertFailed("the web form's window class could not be registered");
}

// The initialiser runs before main and only queues the registration. The startup callbacks must
// have run before Create, or the window class does not exist yet.
const bool kWebformRegistered = (StartupCallbacks::Add(&RegisterWebformClass), true);

}  // namespace

HWND WebFormWindow::Create(HWND parent, int id) {
    (void)kWebformRegistered;
    // WS_VSCROLL is how the control asks for a scrolling page; the host reads it during WM_CREATE.
    // The id travels in the menu argument, as for any child window, and Notify reads it back for
    // the parent. The result is null when creation fails.
    return CreateWindowExW(0, kClassName, L"about:blank", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL, 0, 0,
                           100, 100, parent, reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
}

HWND WebFormWindow::TextView(HWND webForm) {
    const TWebf* webf = WebfOf(webForm);
    // Null while the browser is showing, before the text was first needed, or when the control
    // itself is hidden. The window stays owned by the control.
    return webf && webf->fText && IsWindowVisible(webf->fText) ? webf->fText : nullptr;
}
