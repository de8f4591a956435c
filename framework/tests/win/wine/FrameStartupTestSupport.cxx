// What the frame start-up tests under Wine need of the core beyond the facade, built by g++ into
// the tests' copy of the core (lum_shell_core_testing).

#include "runtime/files/Folders.h"
#include "runtime/persist/PreferenceStore.h"
#include "runtime/settings/SpecialSettings.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/coreui/Headless.h"

#include "FrameStartupTestSupport.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace FrameStartupTestSupport {
namespace {
// Null until RecordPages runs. It is shared with CoreUI, so the pages CoreUI shows can be read
// back here.
std::shared_ptr<CoreUI::RecordingPageViewer> gPages;
}  // namespace

void UseSpecialSettings(const std::string& path) noexcept {
    SpecialSettings::ReloadForTesting(UTF8String(), UTF8String(path));
}

void SetPreferenceBool(const std::string& key, bool value) noexcept {
    try {
        PreferenceStore::SetBool(UTF8String(key), value);
    } catch (...) {
    }
}

int StoredPreferenceBool(const std::string& key) noexcept {
    try {
        const UTF8String path = PreferenceStore::FilePath();
        // Without a preferences file the answer is the same -1 as for a missing key.
        if (!File::Exist(path)) return -1;
        const auto store = PreferenceStore::ReadFile(path);
        bool value = false;
        // Looks in the store just read from disk, not in the process's own, so a change that is
        // not yet written does not show.
        if (!PreferenceStore::GetRecord(*store, UTF8String(key), PersistTag::kBool,
                                        [&](PersistIStream& s) { s.ReadBool(value); }))
            return -1;
        return value ? 1 : 0;
    } catch (...) {
        return -1;
    }
}

long long PreferencesFileStamp() noexcept {
    try {
        std::error_code error;
        // With the error code a missing file is reported through `error` rather than thrown.
        const auto stamp = std::filesystem::last_write_time(PreferenceStore::FilePath().s, error);
        if (error) return -1;
        // The count runs from the file clock's own epoch, so it serves to compare two stamps, not
        // to tell a date.
        return std::chrono::duration_cast<std::chrono::nanoseconds>(stamp.time_since_epoch()).count();
    } catch (...) {
        return -1;
    }
}

void RecordPages() noexcept {
    // Each call installs a new recorder, so the captions start again from none.
    gPages = std::make_shared<CoreUI::RecordingPageViewer>();
    CoreUI::SetPageViewer(gPages);
}

std::vector<std::string> PageCaptions() noexcept {
    std::vector<std::string> captions;
    if (gPages)
        for (const auto& page : gPages->Shown()) captions.push_back(page.caption);
    return captions;
}

bool WriteTextFile(const std::string& path, const std::string& text) noexcept {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing comes first in the condition so that the file is closed after a short write too; a
    // failure to flush the last bytes also gives false.
    return std::fclose(file) == 0 && written;
}

}  // namespace FrameStartupTestSupport
