#pragma once
// The texts that identify the program and the machine it runs on, as documents record them in
// their header and persist history.

#include "runtime/encoding/UTFString.h"

namespace AppInfo {

// The program's version: "3.3.6".
UTF8String Version();
// The platform the program was built for: the system's name, a dot and the pointer width in bits
// ("linux.64").
UTF8String Platform();
// The running system: "<name>.<release>.<machine>" as the kernel reports them
// ("linux.6.1.0-13-amd64.x86_64"), or "<name>.unknown" when it does not tell.
UTF8String OSDescription();
// The product's web site, named in every document's header text.
UTF8String WebSite();

}  // namespace AppInfo
