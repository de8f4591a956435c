// Self-test of the label typesetting database, run from the Test menu: loads the world cities
// labels and writes every toponym to standard output, one line each, its fields in record order
// separated by tabs.

#include "mapdata/typeset/TypesetDatabase.h"
#include "runtime/files/Folders.h"
#include "runtime/selftest/UnitTests.h"

#include <iostream>

namespace {

// The installed labels database of the common map-databases folder; where the databases are not
// installed (a build tree), the copy among the self-tests' own files.
UTF8String LabelsDatabase() {
    const UTF8String name("Labels/World cities detail labels.txt");
    const UTF8String installed = File::Concat(File::GetFolderPath(File::kSystemDatabasesFolder), name);
    if (File::Exist(installed)) return installed;
    return File::Concat(File::GetFolderPath(File::kTestfilesFolder), name);
}

void TypesetTest() {
    const Typeset::Database database(LabelsDatabase());
    const std::shared_ptr<Typeset::NextTypeset> toponyms = database.Toponyms();
    Typeset::Toponym t;
    while (toponyms->Next(t)) {
        std::cout << t.location << '\t' << t.name.s << '\t' << t.placement << '\t' << t.nameStylesheetID << '\t'
                  << t.marker.s << '\t' << t.markerStylesheetID << '\t' << t.extra1 << '\t' << t.extra2 << '\n';
    }
    std::cout.flush();
}

const UnitTests::Register kTypesetTest("TypesetTest", TypesetTest);

}  // namespace
