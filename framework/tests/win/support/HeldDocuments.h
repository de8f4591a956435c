#pragma once
// A native test with the facade started: the documents it opens are held as a document window
// holds them, and let go at the end; the facade's queued errors can be drained.

#include "win/portable/ShellFacade.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

class HeldDocuments : public testing::Test {
protected:
    void SetUp() override {
        ShellFacade::WindowCallbacks windows;
        windows.openWindow = [](ShellFacade::DocumentId document) { ShellFacade::RetainDocument(document); };
        ShellFacade::Start(windows);
        DrainErrors();
    }
    void TearDown() override {
        for (ShellFacade::DocumentId held : fHeld) ShellFacade::ReleaseDocument(held);
        ShellFacade::Stop();
    }
    // Opens the document and returns the number the shell knows it by.
    ShellFacade::DocumentId Open(const std::string& path) {
        std::string error;
        EXPECT_TRUE(ShellFacade::OpenDocumentFile(path, error)) << error;
        for (ShellFacade::DocumentId id = 1; id < 1000; ++id)
            if (ShellFacade::DocumentIsOpen(id) && std::find(fHeld.begin(), fHeld.end(), id) == fHeld.end()) {
                fHeld.push_back(id);
                return id;
            }
        return 0;
    }
    static std::vector<std::string> DrainErrors() {
        std::vector<std::string> texts;
        std::string text;
        while (ShellFacade::PopError(text)) texts.push_back(text);
        return texts;
    }
    std::string Path(const char* name) const { return fRoot.Path() + "/" + name; }

    TestRoot fRoot;
    std::vector<ShellFacade::DocumentId> fHeld;
};
