#include "rasterreprojection/parts/ReprojectionParts.h"

namespace Reprojection {

// Not yet built: refuses rather than leaving the destination untouched.
void AntialiasedParts::run() {
    WithResources([](Resources&) { throw Error(-1); });
}

}  // namespace Reprojection
