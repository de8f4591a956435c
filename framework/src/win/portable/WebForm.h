#pragma once
// The embedded web form's behaviour apart from the browser that draws it: the Ready/Set/Go
// protocol that shows generated HTML through a temporary file, the flags that tell the form's own
// navigations from the page's (which are intercepted and reported to the parent instead of
// followed), the form values of an intercepted address, and the page's text for a window that
// cannot show HTML. The window that hosts the browser (win/windows/WebFormWindow) drives one
// Session per control and answers its IPlatform; tests answer it with a fake.
//
// Plain types only (the Winelib side includes this header): addresses and paths are UTF-16
// (std::u16string, as the window system's wide strings), page texts UTF-8. UI thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace WebForm {

using Text = std::u16string;

// The session's flags.
enum Flag : std::uint32_t {
    kOwnNavigation = 1,  // the next navigation start is the form's own
    kLoading = 2,        // the last navigation's document is not complete
    kInGo = 4,           // a navigation call is under way: completion is announced after it
};

// The notification codes the control sends its parent (WM_COMMAND, high word).
enum Notification : int { kClicked = 2, kLoaded = 3 };

// The control's private messages (WM_USER + n).
enum Message : unsigned {
    kReady = 1024,
    kSet = 1025,
    kGetClickedURL = 1026,
    kGetFormValue = 1027,
    kGetDocument = 1028,
    kGetBrowser = 1029,
    kGetElement = 1030,
    kCopy = 1031,
};

struct FormValue {
    Text name, value;
    friend bool operator==(const FormValue&, const FormValue&) = default;
};
using FormValues = std::vector<FormValue>;

// The form values of the query after the first "?" of `url` (none without one). A name runs to
// the next "=" or the end and is kept as it stands (an "&" before the "=" is part of it); a value
// runs from the "=" to the next "&" or the end, a name without "=" having an empty one. In values
// "+" reads as a space and "%" with two following characters as the character of that hexadecimal
// code (a character that is no hexadecimal digit counting 0); a "%" with fewer than two characters
// after it stays, and so does a code that comes to 0 (as "%" alone). An empty name ends the list,
// so a query that starts with "=" or "&" gives none.
FormValues ParseFormValues(std::u16string_view url);

// What the session needs of the window system. File handles are the platform's, 0 for none.
class IPlatform {
public:
    virtual ~IPlatform() = default;
    // The temporary folder, ending in its separator.
    virtual Text TemporaryFolder() = 0;
    // The system's milliseconds since start.
    virtual std::uint32_t TickCount() = 0;
    enum class Created { kCreated, kNameTaken, kFailed };
    // Creates a new file for writing (never an existing one), unshared, marked temporary.
    virtual Created CreateNewFile(const Text& path, std::uintptr_t& handle) = 0;
    // The number of bytes written.
    virtual std::size_t WriteFile(std::uintptr_t handle, const void* bytes, std::size_t count) = 0;
    virtual void CloseFile(std::uintptr_t handle) = 0;
    // False when the file is still in use (it is tried again later).
    virtual bool DeleteFile(const Text& path) = 0;
    // Asks the browser to show `url` (its result is not the session's concern).
    virtual void Navigate(const Text& url) = 0;
    // Tells the parent window (posted, so it arrives after the current call).
    virtual void Notify(Notification code) = 0;
    // The misuse texts of the protocol, for the debugger.
    virtual void DebugText(const char* text) = 0;
};

class Session {
public:
    explicit Session(IPlatform& platform) : fPlatform(platform) {}
    // Closes and deletes a temporary file never shown, and tries the shown ones once more.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens a new temporary file "wbfN.html" (N the tick count / 100 modulo 100000, counting up
    // past names that are taken) and returns its handle; the open file's handle when one is
    // already open (with a debug text); 0 when the folder cannot be written or every name is
    // taken.
    std::uintptr_t Ready();
    // Appends the text's UTF-16 code units (little-endian, no mark) to the open file; the bytes
    // written, 0 without an open file (with a debug text).
    std::size_t Set(std::u16string_view text);
    // Shows `url`, or with null the file written since Ready (nothing, with a debug text, when
    // none is open). Deletes the files shown before that are no longer in use. Exactly one kLoaded
    // follows per completed document, whether it completes during Navigate or later.
    void Go(const Text* url);

    // The browser is about to navigate to `url`: true to cancel. The form's own navigation
    // proceeds; any other is cancelled, remembered with its form values, and reported (kClicked).
    bool BeforeNavigate(const Text& url);
    // The browser's document is complete.
    void DocumentComplete();

    std::uint32_t Flags() const { return fFlags; }
    // The address of the last intercepted navigation; null before the first.
    const Text* ClickedURL() const { return fHasClicked ? &fClicked : nullptr; }
    // The first value of that exact name (case-sensitive) among its form values; null for none.
    const Text* FormValue(std::u16string_view name) const;

    // What the last Go showed: the address or path it navigated to, and, for a temporary file,
    // the HTML written into it (for a window that shows the page's text instead).
    const Text& ShownURL() const { return fShownURL; }
    const Text& ShownHTML() const { return fShownHTML; }
    // The shown temporary files not deleted yet.
    const std::vector<Text>& PendingFiles() const { return fPending; }

private:
    void DeletePendingFiles();

    IPlatform& fPlatform;
    std::uint32_t fFlags = 0;
    bool fHasClicked = false;
    Text fClicked;
    FormValues fValues;
    std::uintptr_t fFile = 0;
    Text fFilePath;
    Text fWritten;
    Text fShownURL, fShownHTML;
    std::vector<Text> fPending;
};

// ---- the page as text, for a window without an HTML engine --------------------------------

// The readable text of an HTML page (UTF-8): tags dropped with the contents of head, script and
// style; blocks (paragraphs, headings, list items, rows, breaks) on lines of their own, with one
// empty line between paragraphs; a table's rows as lines of columns aligned for a fixed-pitch
// font (each as wide as its widest cell, two spaces apart), a cell outside a table after a tab; list items led by a bullet; spaces
// collapsed outside pre; character references decoded (numeric ones and the common names; an
// unknown one stays as written). Lines end in "\n"; no leading or trailing empty lines.
std::string HTMLText(std::string_view html);

// A page file's bytes as UTF-8: UTF-16 or UTF-8 by a byte-order mark; without one, UTF-8 when it
// is well-formed, else Latin-1.
std::string PageFileText(std::string bytes);

// The local file an address names: a "file:" URL (its escapes decoded, a drive letter's leading
// "/" dropped) or a plain path; empty for any other scheme ("about:", "http:" ...).
Text LocalPathOf(const Text& url);

}  // namespace WebForm
