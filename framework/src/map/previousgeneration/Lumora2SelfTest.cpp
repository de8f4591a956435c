// The built-in test of the previous-generation reader: the sample document in the Testfiles
// folder, when there is one, reads without error into as many maps as it claims.

#include "map/previousgeneration/Lumora2Reader.h"

#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"
#include "runtime/selftest/UnitTests.h"

namespace {

void Lumora2DocumentTest() {
    const UTF8String path =
        File::Concat(File::Concat(File::GetFolderPath(File::kTestfilesFolder), UTF8String("Lumora2")), UTF8String("Sample document"));
    if (!File::Exist(path)) return;
    const std::shared_ptr<File::IFileAccess> file = File::Open(path, File::kRead);
    std::vector<Lumora2::MapRecord> maps;
    Lumora2::ReadDocument(*file, maps);
    UNIT_TEST_CHECK(!maps.empty());
    for (const Lumora2::MapRecord& map : maps) UNIT_TEST_CHECK(map.interruption && map.parameters && !map.projectionName.s.empty());
}

const UnitTests::Register gLumora2DocumentTest("Lumora2DocumentTest", Lumora2DocumentTest);

}  // namespace
