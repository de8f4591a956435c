/*
 * Turns the code of an Error into its fixed sentence by using the code as a table index.
 */
#include "mapdata/typeset/TypesetError.h"

#include <iterator>

namespace Typeset {

const char* Error::what() const noexcept {
    // The position is the code, from 0 for kNotTypesetDatabase to 16 for kBadPlacement, so a new
    // code needs its sentence at the matching place. Error::kTexts holds the same sentences keyed
    // by code, and a change of wording has to be made in both.
    static const char* const kMessages[] = {
        "Typeset::Error: The file is not a typeset database or not a recognized version of one",
        "Typeset::Error: The requested typesetting stylesheet isn't in the database",
        "Typeset::Error: The typeset database appears to be malformed",
        "Typeset::Error: The typeset database cannot be opened",
        "Typeset::Error: The typeset stylesheet ID must be an unsigned integer < 65536",
        "Typeset::Error: A typeset style seems to be missing a field",
        "Typeset::Error: A typeset style seems to be garbled",
        "Typeset::Error: Font name in a typeset style must appear between quotation marks",
        "Typeset::Error: Toponyms in a typeset database must appear between quotation marks",
        "Typeset::Error: Typeset style fields must not be empty",
        "Typeset::Error: A number in a typeset style field is too large",
        "Typeset::Error: No whitespace was found in an expected place in typeset database",
        "Typeset::Error: An integer expected in the style field is missing",
        "Typeset::Error: A decimal number expected in the style field is missing",
        "Typeset::Error: A value in the style field is negative but must be positive",
        "Typeset::Error: The font style bitfield in a typeset style is not recognized",
        "Typeset::Error: A single digit for toponym placement was expected but not found",
    };
    // The code is signed, so negative values are ruled out before indexing. With 17 sentences, 16
    // is the last code accepted, while -1 and 17 give the fallback text.
    if (fCode < 0 || fCode >= static_cast<std::int32_t>(std::size(kMessages))) return "Typeset::Error: unknown error";
    return kMessages[fCode];
}

}  // namespace Typeset
