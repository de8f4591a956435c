/*
 * Swaps scripted services in for the life of one test, registers the program-wide environment
 * before main runs, and pulls the expressions of failed checks out of recorded boxes.
 */
#include "UIModelTestSupport.h"

#include "PrivatePreferences.h"

#include <gtest/gtest.h>

namespace UIModelTest {

namespace {

[[maybe_unused]] testing::Environment* const kUIModelEnvironment = testing::AddGlobalTestEnvironment(new PrivatePreferences);

}  // namespace

// The public services are declared before the f members, so they exist when they are installed;
// what each setter returns is kept to be put back.
ScriptedServices::ScriptedServices()
    : fBoxes(CoreUI::SetMessageBoxes(boxes)), fShell(CoreUI::SetShell(shell)), fInput(CoreUI::SetInputState(input)),
      fMenus(CoreUI::SetMenuBackend(menus)), fDialogs(DynamicUI::SetDialogPresenter(dialogs)) {}

ScriptedServices::~ScriptedServices() {
    CoreUI::SetMessageBoxes(fBoxes);
    CoreUI::SetShell(fShell);
    CoreUI::SetInputState(fInput);
    CoreUI::SetMenuBackend(fMenus);
    DynamicUI::SetDialogPresenter(fDialogs);
}

std::vector<std::string> AssertionTexts(BoxRecorder& recorder) {
    std::vector<std::string> texts;
    // "Assert: " is 8 characters long, so "Assert: x > 0\nmore" yields "x > 0".
    for (const std::string& text : recorder.Texts())
        if (text.rfind("Assert: ", 0) == 0) texts.push_back(text.substr(8, text.find('\n') - 8));
    return texts;
}

}  // namespace UIModelTest
