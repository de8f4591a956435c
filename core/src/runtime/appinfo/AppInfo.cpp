/*
 * Answers questions about the program and its machine: version, platform, manual, screen
 * resolution and memory. Most answers are worked out afresh on each call, from constants, the
 * platform layer or the preference store. The one piece of state kept here is the screen query,
 * which SetScreenQuery installs and ScreenResolution calls when no custom resolution is in use.
 */
#include "runtime/appinfo/AppInfo.h"

#include "runtime/files/Folders.h"
#include "runtime/persist/PreferenceStore.h"

#include "platform/Process.h"

#include <atomic>
#include <cstdio>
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

constexpr const char* kManualName = "Lumora Manual.pdf";
// What is assumed of a machine that does not tell its memory.
constexpr std::uint64_t kAssumedPhysicalMemory = std::uint64_t{1} << 30;

// Null until SetScreenQuery is called; the release store and acquire load let one thread install
// it while another reads.
std::atomic<ScreenQuery> gScreenQuery{nullptr};

}  // namespace

UTF8String Version() { return UTF8String("3.3.6"); }

// Describes the build, not the machine: 8-byte pointers on Windows give "win.64", also a 32-bit
// build gives "win.32".
UTF8String Platform() { return UTF8String(std::string(kSystemName) + "." + std::to_string(sizeof(void*) * 8)); }

UTF8String OSDescription() {
    const auto system = platform::RunningOperatingSystem();
    if (!system) return UTF8String(std::string(kSystemName) + ".unknown");
    return UTF8String(system->name + "." + system->release + "." + system->machine);
}

// The product site; a reserved name until the maker has one.
UTF8String WebSite() { return UTF8String("http://www.lumora.example"); }

// Exceptions from the folder lookup become false, and path is assigned only once the parent folder
// is known.
bool ManualPath(UTF8String& path) {
    try {
        UTF8String parent;
        if (!File::GetParentOf(File::GetFolderPath(File::kSampleDocumentsFolder), parent)) return false;
        path = File::Concat(parent, UTF8String(kManualName));
        return true;
    } catch (...) {
        return false;
    }
}

bool UseCustomResolution() { return PreferenceStore::GetBool(UTF8String("useCustomResolution"), true); }

double CustomResolution() { return PreferenceStore::GetDouble(UTF8String("customResolution"), 1.0); }

double ScreenResolution() {
    if (UseCustomResolution()) return CustomResolution();
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // replaces it.
    const ScreenQuery query = gScreenQuery.load(std::memory_order_acquire);
    return query ? query() : 1.0;
}

double ScaledScreenResolution() { return ScreenResolution() / CoreUI::ResetScreenResolutionScale(); }

void SetScreenQuery(ScreenQuery query) noexcept { gScreenQuery.store(query, std::memory_order_release); }

std::uint64_t PhysicalMemorySize() {
    const std::uint64_t bytes = platform::PhysicalMemoryBytes();
    // Zero from the platform layer means the size is unknown, so callers get 2^30 bytes instead of
    // 0.
    if (bytes != 0) return bytes;
    std::fputs("The machine's physical memory is not known; 1 GiB is assumed\n", stderr);
    return kAssumedPhysicalMemory;
}

}  // namespace AppInfo

// With a constant 1, ScaledScreenResolution equals ScreenResolution.
double CoreUI::ResetScreenResolutionScale() { return 1; }
