// The worker pool takes its size from the special setting "threading/number_of_cores".

#include "runtime/settings/SpecialSettings.h"

#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"
#include "runtime/threads/Cores.h"
#include "runtime/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The blanks around the 6 are deliberate input: both tests need them to be trimmed before the
// number is read.
const char* const kSixCores = "<specialsettings>\n  <threading number_of_cores=\" 6 \" />\n</specialsettings>\n";

TEST(WorkerPoolSize, PoolOfDefaultSizeTakesTheConfiguredCount) {
    const fs::path folder = fs::temp_directory_path() / ("lum-cores-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const UTF8String path = (folder / "specialsettings.xml").string();
    File::WriteAll(path, kSixCores);
    SpecialSettings::ReloadForTesting("", path);
    // Forgetting follows the reload, so that the count asked for next is worked out from the new
    // settings.
    ForgetNumberOfCores();
    EXPECT_EQ(GetNumberOfCores(), 6u);
    {
        // The inner block ends the pool, and with it its threads, before the settings are put
        // back.
        thread_pool pool;
        EXPECT_EQ(pool.ThreadCount(), 6u);
    }
    // Later tests in this process must not inherit six cores, so the settings and the count are
    // both reset.
    SpecialSettings::ReloadForTesting("", "");
    ForgetNumberOfCores();
    fs::remove_all(folder);
}

// The whole road in a fresh process: the settings file in the per-user application folder is
// read on first use and sizes the process-wide pool.
TEST(WorkerPoolSizeDeathTest, ProcessWidePoolReadsThePerUserSettingsFile) {
    // This style runs the test binary anew for the child instead of only forking, so nothing there
    // has touched the settings or the process-wide pool yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path home = fs::temp_directory_path() / ("lum-home-" + std::to_string(getpid()));
    // The statement runs in the child, so its environment changes do not reach this process. A
    // wrong size shows in the exit code: 4 threads would give 14.
    EXPECT_EXIT(
        {
            fs::create_directories(home);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
            unsetenv("NUMBER_OF_PROCESSORS");
            File::WriteAll(File::Concat(File::GetFolderPath(File::kUserApplicationFolder), "specialsettings.xml"), kSixCores);
            const unsigned threads = thread_pool::Instance().ThreadCount();
            std::_Exit(threads == 6 && SpecialSettings::NumberOfCores() == 6 ? 0 : 10 + static_cast<int>(threads));
        },
        ::testing::ExitedWithCode(0), "");
    fs::remove_all(home);
}

}  // namespace
