#pragma once
// The folder on the user's desktop where the program keeps files of the user's own: boundary
// tests, exported samples.

#include "runtime/encoding/UTFString.h"

namespace File {

// The desktop folder (kDesktopFolder), then its "LumFiles", then "lumoraUserDataDirectory"
// inside it, each created when missing; the path ends in a separator. A folder that cannot be
// created raises the file layer's exception.
UTF8String UserDataDirectory();

}  // namespace File
