#pragma once
// Texts made safe for the places the program writes them into: page names inside web addresses,
// and text inside the HTML pages of its reports.

#include "runtime/encoding/UTFString.h"

// A projection's name as the name of its information page: byte by byte over the UTF-8 text, a
// space becomes "_", the ASCII letters and digits and "-.+!'()," stay, and every other byte (each
// byte of a multi-byte character too) becomes "$" and two upper-case hexadecimal digits
// ("Azimuthal equidistant (spherical)" gives "Azimuthal_equidistant_(spherical)", "/" "$2F").
UTF8String EscapeForURL(const UTF8String& text);

// Text for an HTML page: the characters of ASCII up to 126 other than "&", "<", ">" and "\" stay,
// and every other UTF-16 unit (each half of a surrogate pair apart) becomes the character
// reference "&#N;" with N in decimal ("&" gives "&#38;", U+1F600 "&#55357;&#56832;"). The
// backslash is kept as "&#92;" so that a Windows path in a report reads whole. Ill-formed UTF-8
// gives the empty text.
UTF8String EscapeHTMLEntities(const UTF8String& text);
