/*
 * Connects the new-map choices to the shell's dialogs: each method repacks its input for one
 * dialog manager's Run, returns false if that does, and otherwise hands the result back through
 * the caller's reference.
 */
#include "win/portable/ShellNewMapDialogs.h"

#include "win/portable/dialogs/DatabasesDlgManager.h"
#include "win/portable/dialogs/GraticuleDlgManager.h"
#include "win/portable/dialogs/LineStylesDlgManager.h"

bool ShellNewMapDialogs::EditDatabases(const NewMapDialogs::DatabasesInput& input, std::vector<DatabaseAttr::Class>& output) {
    const WinForms::DatabasesDlgManager::Input databases{input.databases, input.datum};
    return WinForms::DatabasesDlgManager::Run(databases, output);
}

bool ShellNewMapDialogs::EditGraticule(Graticule::Class& graticule) {
    std::shared_ptr<Graticule::Class> result;
    // The dialog gets a clone, so cancelling leaves the caller's graticule as it was.
    if (!WinForms::GraticuleDlgManager::Run(graticule.Clone(), result)) return false;
    // The dialog builds a graticule of its own; its settings replace the edited one's.
    auto* edited = dynamic_cast<Graticule::Impl*>(&graticule);
    const auto* built = dynamic_cast<const Graticule::Impl*>(result.get());
    // Settings can be copied only between two Impl objects; with any other kind the edit counts as
    // not made.
    if (!edited || !built) return false;
    *edited = *built;
    return true;
}

bool ShellNewMapDialogs::EditLineStyles(const NewMapDialogs::LineStylesInput& input, LineStyles& output) {
    const WinForms::LineStylesDlgManager::Input styles{
        input.styles, WinForms::PathSet(input.offeredNames.begin(), input.offeredNames.end()),
        WinForms::PathSet(input.parentNames.begin(), input.parentNames.end())};
    // Received separately, so output changes only once the dialog has succeeded.
    std::shared_ptr<LineStyles> result;
    if (!WinForms::LineStylesDlgManager::Run(styles, result)) return false;
    output = *result;
    return true;
}
