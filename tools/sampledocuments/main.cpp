// Writes the sample documents that the Help menu's Sample Documents opens: documents the program
// makes itself and saves as real document files. Run by the build:
//   lumora-sample-documents FOLDER EARTH_IMAGE
// Exit code 1 when a document could not be made (the reason on standard error), 2 for a wrong
// command line.

#include "SampleDocument.h"

#include "appshell/ErrorDisplay.h"
#include "platform/Messages.h"
#include "runtime/files/Folders.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumora-sample-documents FOLDER EARTH_IMAGE\n");
        return 2;
    }
    const std::string folder = argv[1];
    ErrorDisplay::HeadlessMainWindow window;
    try {
        if (!File::Exist(UTF8String(folder))) File::CreateFolders(UTF8String(folder));
        const std::string path = folder + "/" + TestMenu::kWorldMapSample;
        TestMenu::MakeWorldMapSample(path, argv[2]);
        std::printf("sample document %s\n", path.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lumora-sample-documents: %s\n", error.what());
        return 1;
    }
    platform::DispatchPendingMessages();
    return window.BoxesShown() == 0 ? 0 : 1;
}
