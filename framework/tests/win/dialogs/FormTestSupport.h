#pragma once
// What the tests of the shell's forms share: a clean preference store for each test, the error
// boxes the forms show (recorded, answered OK), and a form opened over headless controls that
// hold the texts its template gives them.

#include "win/portable/dialogs/FormDialogs.h"

#include "runtime/persist/PreferenceStore.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/coreui/Headless.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class FormTest : public testing::Test {
protected:
    void SetUp() override {
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        fPreviousBoxes = CoreUI::SetMessageBoxes(fBoxes);
    }
    void TearDown() override { CoreUI::SetMessageBoxes(fPreviousBoxes); }

    // The texts of the error boxes shown since the last call (each captioned "Error").
    std::vector<std::string> TakeErrors() {
        std::vector<std::string> texts;
        const auto shown = fBoxes->Shown();
        for (std::size_t i = fSeenBoxes; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].caption.s, "Error");
            texts.push_back(shown[i].text.s);
        }
        fSeenBoxes = shown.size();
        return texts;
    }

    // Opens the form over the controls after giving them the template's texts.
    static void Open(WinForms::IForm& form, WinForms::HeadlessControls& controls,
                     const std::map<int, std::string>& templateTexts = {}) {
        for (const auto& [id, text] : templateTexts) controls.SetText(id, text);
        form.Open(controls);
    }

    std::shared_ptr<CoreUI::ScriptedMessageBoxes> fBoxes = std::make_shared<CoreUI::ScriptedMessageBoxes>();

private:
    std::shared_ptr<CoreUI::IMessageBoxes> fPreviousBoxes;
    std::size_t fSeenBoxes = 0;
};
