#include "settings/SpecialSettings.h"

namespace SpecialSettings {

// No settings file is read yet: every setting is absent.
unsigned NumberOfCores() { return 0; }

}  // namespace SpecialSettings
