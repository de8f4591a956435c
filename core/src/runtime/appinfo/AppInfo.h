#pragma once
// What the program says of itself and of the machine it runs on: the texts that documents record
// in their header and persist history, where the user's manual lies, the screen resolution maps
// are drawn for, and the machine's memory. None of it holds state of its own.

#include "runtime/encoding/UTFString.h"

#include <cstdint>

namespace AppInfo {

// The program's version: "3.3.6".
UTF8String Version();
// The platform the program was built for: the system's name, a dot and the pointer width in bits
// ("linux.64").
UTF8String Platform();
// The running system: "<name>.<release>.<machine>" as the kernel reports them
// ("linux.6.1.0-13-amd64.x86_64"), or "<name>.unknown" when it does not tell.
UTF8String OSDescription();
// The product's web site, named in every document's header text and in the web links.
UTF8String WebSite();

// Where the user's manual lies: "Lumora Manual.pdf" in the parent folder of the sample-documents
// folder. False, with `path` untouched, when that folder has no parent or cannot be named; whether
// the manual is there is not checked. Never throws.
bool ManualPath(UTF8String& path);

// The preferences "useCustomResolution" (default true) and "customResolution" (pixels per
// typographic point, default 1.0: 72 pixels per inch).
bool UseCustomResolution();
double CustomResolution();
// Pixels per typographic point of the screen as the program draws for it: the custom resolution
// while it is used, else the screen's own (see SetScreenQuery).
double ScreenResolution();
// ScreenResolution divided by CoreUI::ResetScreenResolutionScale.
double ScaledScreenResolution();
// The user interface tells the screen's logical pixels per typographic point through this query;
// until one is installed (and with null) the screen counts as 72 pixels per inch (1.0).
using ScreenQuery = double (*)();
void SetScreenQuery(ScreenQuery query) noexcept;

// The machine's physical memory in bytes; 1 GiB (with a note on standard error) when the system
// does not tell. Any thread.
std::uint64_t PhysicalMemorySize();

}  // namespace AppInfo

namespace CoreUI {
// The factor between the view's logical units and the screen's pixels that a drawing pass
// applies; 1 while the program draws at the system's own scale.
double ResetScreenResolutionScale();
}  // namespace CoreUI
