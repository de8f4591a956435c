#pragma once
// Expert settings read once from "specialsettings.xml".

namespace SpecialSettings {

// "threading/number_of_cores": the worker count to use, 0 when the setting is absent.
unsigned NumberOfCores();

}  // namespace SpecialSettings
