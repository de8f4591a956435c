#pragma once
// The Help menu's User's Manual and Sample Documents: each hands a path to the desktop through
// ShellExecuteW, owned by the given window and shown normally, and says in a message box why
// when there is nothing to open or the desktop refuses. UI thread only.

#include <windows.h>

namespace HelpCommands {

// How the commands reach the desktop: ShellExecuteW with these arguments (a null verb is the
// default one), no parameters, no folder, shown normally. Its result as ShellExecuteW's: above 32
// when the target was opened, else the error code.
using ShellOpen = HINSTANCE (*)(HWND owner, const wchar_t* verb, const wchar_t* file);
// Installs `open` (null: ShellExecuteW itself) and returns the previous one; tests record the
// call through it.
ShellOpen SetShellOpen(ShellOpen open);

// Sample Documents: opens the sample-documents folder the program ships
// (ShellFacade::SampleDocumentsFolder) with the verb "open".
void OpenSampleDocuments(HWND owner);

// User's Manual: when no ".pdf" key exists under HKEY_CLASSES_ROOT (no PDF reader is
// registered), asks the "No PDF Reader" question (ShellFacade::OfferPDFReader); otherwise opens
// the manual (ShellFacade::UsersManualPath) with the default verb, or says that it is not
// installed.
void OpenUsersManual(HWND owner);

}  // namespace HelpCommands
