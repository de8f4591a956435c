#pragma once
// What the tests of the UI model share: the headless services installed for one test's life
// (scripted message boxes, a recording shell, fixed input state, fresh headless menus, a dialog
// presenter without a script), and a
// private home with an empty preference store for the whole program (set up before the first test).

#include "uimodel/coreui/Headless.h"
#include "uimodel/dialogs/HeadlessPresenter.h"
#include "uimodel/menus/HeadlessMenus.h"

#include "BoxRecorder.h"

#include <memory>
#include <string>
#include <vector>

namespace UIModelTest {

class ScriptedServices {
public:
    ScriptedServices();
    ~ScriptedServices();
    ScriptedServices(const ScriptedServices&) = delete;
    ScriptedServices& operator=(const ScriptedServices&) = delete;

    std::shared_ptr<CoreUI::ScriptedMessageBoxes> boxes = std::make_shared<CoreUI::ScriptedMessageBoxes>();
    std::shared_ptr<CoreUI::RecordingShell> shell = std::make_shared<CoreUI::RecordingShell>();
    std::shared_ptr<CoreUI::FixedInputState> input = std::make_shared<CoreUI::FixedInputState>();
    std::shared_ptr<CoreUI::HeadlessMenus> menus = std::make_shared<CoreUI::HeadlessMenus>();
    std::shared_ptr<DynamicUI::ScriptedDialogPresenter> dialogs = std::make_shared<DynamicUI::ScriptedDialogPresenter>();

private:
    std::shared_ptr<CoreUI::IMessageBoxes> fBoxes;
    std::shared_ptr<CoreUI::IShell> fShell;
    std::shared_ptr<CoreUI::IInputState> fInput;
    std::shared_ptr<CoreUI::IMenuBackend> fMenus;
    std::shared_ptr<DynamicUI::IDialogPresenter> fDialogs;
};

// The failed checks the assertion handler showed in the recorder's boxes, by their expression.
std::vector<std::string> AssertionTexts(BoxRecorder& recorder);

}  // namespace UIModelTest
