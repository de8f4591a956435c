#include "UIModelTestSupport.h"

#include "PrivatePreferences.h"

#include <gtest/gtest.h>

namespace UIModelTest {

namespace {

[[maybe_unused]] testing::Environment* const kUIModelEnvironment = testing::AddGlobalTestEnvironment(new PrivatePreferences);

}  // namespace

ScriptedServices::ScriptedServices()
    : fBoxes(CoreUI::SetMessageBoxes(boxes)), fShell(CoreUI::SetShell(shell)), fInput(CoreUI::SetInputState(input)),
      fMenus(CoreUI::SetMenuBackend(menus)) {}

ScriptedServices::~ScriptedServices() {
    CoreUI::SetMessageBoxes(fBoxes);
    CoreUI::SetShell(fShell);
    CoreUI::SetInputState(fInput);
    CoreUI::SetMenuBackend(fMenus);
}

}  // namespace UIModelTest
