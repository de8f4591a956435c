/*
 * Holds the one installed set of new-map dialogs, which starts as a form that answers Cancel, and
 * hands it out by reference. SetDialogs swaps in a replacement and returns the old set, so a
 * caller can put it back afterwards. The scripted dialogs record the request first, then let the
 * next queued step of that kind decide the answer.
 */
#include "controller/newmap/NewMapDialogs.h"

namespace NewMapDialogs {
namespace {

class CancellingNewMapDialogs final : public IDialogs {
public:
    bool EditDatabases(const DatabasesInput&, std::vector<DatabaseAttr::Class>&) override { return false; }
    bool EditGraticule(Graticule::Class&) override { return false; }
    bool EditLineStyles(const LineStylesInput&, LineStyles&) override { return false; }
};

std::shared_ptr<IDialogs>& InstalledNewMapDialogs() {
    static std::shared_ptr<IDialogs> dialogs = std::make_shared<CancellingNewMapDialogs>();
    return dialogs;
}

// The front step of `steps` run on `output`; Cancel when none is left.
template <class Step, class Output>
bool TakeNewMapStep(std::deque<Step>& steps, Output& output) {
    if (steps.empty()) return false;
    // Moved out and popped before it runs, so the step can queue more steps or open the same
    // dialog again. An empty function counts as Cancel.
    const Step step = std::move(steps.front());
    steps.pop_front();
    return step && step(output);
}

}  // namespace

std::shared_ptr<IDialogs> SetDialogs(std::shared_ptr<IDialogs> dialogs) {
    if (!dialogs) dialogs = std::make_shared<CancellingNewMapDialogs>();
    std::swap(InstalledNewMapDialogs(), dialogs);
    return dialogs;
}

// The reference lasts only while the set stays installed or someone holds the pointer SetDialogs
// returned.
IDialogs& Dialogs() { return *InstalledNewMapDialogs(); }

bool ScriptedNewMapDialogs::EditDatabases(const DatabasesInput& input, std::vector<DatabaseAttr::Class>& output) {
    databaseRequests.push_back(input);
    return TakeNewMapStep(fDatabaseSteps, output);
}

bool ScriptedNewMapDialogs::EditGraticule(Graticule::Class& graticule) {
    graticuleRequests.push_back(graticule.Clone());
    return TakeNewMapStep(fGraticuleSteps, graticule);
}

bool ScriptedNewMapDialogs::EditLineStyles(const LineStylesInput& input, LineStyles& output) {
    lineStyleRequests.push_back(input);
    return TakeNewMapStep(fLineStyleSteps, output);
}

}  // namespace NewMapDialogs
