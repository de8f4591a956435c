#pragma once
// The embedded web form: the child-window control "WebformClass", which hosts the system's web
// browser through OLE and shows the page whose address or path is set as its window text (a null
// text shows the HTML written with the Ready and Set messages). The page's own navigations
// (links, forms) are not followed: the parent hears WM_COMMAND with WebForm::kClicked and reads
// the address and form values with the kGetClickedURL and kGetFormValue messages; it hears
// WebForm::kLoaded once per completed document. The protocol, the interception and the form
// values are WebForm::Session's (win/portable/WebForm.h).
//
// Where the browser cannot be made, or gives no document within a second of a navigation (a
// system without an HTML engine), the control shows the page's text in a read-only rich edit
// instead, so that no page is blank. OLE must be initialised on the UI thread before the first
// control is created; UI thread only.

#include <windows.h>

namespace WebFormWindow {

extern const wchar_t kClassName[];  // "WebformClass"

// Creates a control over `parent` as the dialogs place it: child, visible, clipping its
// siblings, with a vertical scroll bar, at 0, 0 sized 100 x 100, text "about:blank".
HWND Create(HWND parent, int id);

// Whether the control shows the page's text instead of the browser's rendering, and that text's
// window (null while none).
HWND TextView(HWND webForm);

}  // namespace WebFormWindow
