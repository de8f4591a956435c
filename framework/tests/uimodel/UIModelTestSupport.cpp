#include "UIModelTestSupport.h"

#include "TestRoot.h"

#include "runtime/persist/PreferenceStore.h"

#include <gtest/gtest.h>

namespace UIModelTest {

namespace {

class PrivateHome : public testing::Environment {
public:
    void SetUp() override {
        fRoot = std::make_unique<TestRoot>();
        PreferenceStore::Get();
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
    }
    void TearDown() override { fRoot.reset(); }

private:
    std::unique_ptr<TestRoot> fRoot;
};

[[maybe_unused]] testing::Environment* const kUIModelEnvironment = testing::AddGlobalTestEnvironment(new PrivateHome);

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
