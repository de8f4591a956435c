#include "runtime/appinfo/AppInfo.h"

#include "platform/Process.h"

#include <string>

namespace AppInfo {
namespace {

// The name of the system the program is built for.
constexpr const char* kSystemName =
#if defined(_WIN32)
    "win";
#elif defined(__APPLE__)
    "mac";
#else
    "linux";
#endif

}  // namespace

UTF8String Version() { return UTF8String("3.3.6"); }

UTF8String Platform() { return UTF8String(std::string(kSystemName) + "." + std::to_string(sizeof(void*) * 8)); }

UTF8String OSDescription() {
    const auto system = platform::RunningOperatingSystem();
    if (!system) return UTF8String(std::string(kSystemName) + ".unknown");
    return UTF8String(system->name + "." + system->release + "." + system->machine);
}

// The product site; a reserved name until the maker has one.
UTF8String WebSite() { return UTF8String("http://www.lumora.example"); }

}  // namespace AppInfo
