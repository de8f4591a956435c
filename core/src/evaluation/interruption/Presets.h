#pragma once
// The interruption schemes a user can choose: the named equatorial presets, globe gores of a
// chosen count, rosettes and the Philbrick scheme; the kind code that names each, the scheme of a
// code, and the classification of a scheme back into its code. Users never type lobe lists; the
// Interruptions menu, the projection descriptors' defaults and the map description all go
// through these.

#include "evaluation/interruption/IInterruption.h"

#include <cstdint>
#include <memory>

namespace IInterruption {

enum Kind : std::int32_t {
    kNone = 0,  // nil, or a scheme recognised as none of the others
    kBoggs = 1,
    kGoodeContinental = 2,
    kGoodeOceanic = 3,
    kGlobeGores = 4,
    kHemispheric = 5,
    kMcBryde = 6,
    kPhilbrick = 7,
    kRosette = 8,
    kSegmented = 9,
    kSinoidal = 10,
};

// The equatorial presets, as new schemes (lobes as (west edge, central meridian) in degrees).
std::shared_ptr<Base> MakeBoggs();
// Boggs with the north-east lobe centred on 20 degrees: the scheme of previous-generation
// documents. It is no kind of its own and classifies as kNone.
std::shared_ptr<Base> MakeLegacyPreset();
std::shared_ptr<Base> MakeGoodeContinental();
std::shared_ptr<Base> MakeGoodeOceanic();
std::shared_ptr<Base> MakeMcBryde();
std::shared_ptr<Base> MakeHemispheric();
std::shared_ptr<Base> MakeSegmented();
std::shared_ptr<Base> MakeSinoidal();

// `count` equal gores, the same north and south, not fixing the centre. The west edges are a
// running sum from -180 in steps of 360/count, each central meridian its edge plus half a step:
// the exact doubles on which the classification depends. A count outside 3 to 45 throws
// Error 1 and makes nothing.
std::shared_ptr<Base> MakeGlobeGores(std::uint32_t count);

// The scheme of a kind code: kNone gives the nil scheme; `count` serves globe gores and rosettes
// (whose makers apply their limits), `symmetric` rosettes alone. A code outside 0 to 10 throws
// Error 3 ("IInterruption::Error: unknown error").
std::shared_ptr<Base> MakeFromKind(std::int32_t code, std::uint32_t count, bool symmetric);

// The kind of a scheme, compared with freshly made presets. `count` becomes the gore or lobe
// count for globe gores and rosettes and 1 otherwise; `symmetric` the rosette's flag, else false.
// An equatorial scheme that matches no preset and has north and south lists of one length N is
// compared with N globe gores, so an N outside 3 to 45 throws Error 1.
Kind Classify(const Base& scheme, std::uint32_t& count, bool& symmetric);

}  // namespace IInterruption
