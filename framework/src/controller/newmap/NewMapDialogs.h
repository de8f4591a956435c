#pragma once
// The three dialogs in which the user edits the new-map choices (NewMapPreferences.h): the map
// databases, the graticule and the line styles. They are the window system's; each sits behind
// this narrow interface, which the window shell installs. Until it does, a headless form answers
// Cancel to every dialog. Tests script the answers (ScriptedNewMapDialogs). UI thread only.

#include "graphics/linestyles/LineStyles.h"
#include "mapdata/record/DatabaseAttr.h"
#include "mapdata/styles/Path.h"
#include "numerics/graticule/Graticule.h"

#include "earth/Datum.h"

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace NewMapDialogs {

// What the Databases dialog starts from: the list to edit and the datum the maps are drawn on.
struct DatabasesInput {
    std::vector<DatabaseAttr::Class> databases;
    std::shared_ptr<const Datum> datum;
};

// What the Line Styles dialog starts from: the styles to edit, the style names it offers (ordered
// without regard to letter case) and the names offered as places for new styles.
struct LineStylesInput {
    std::shared_ptr<const LineStyles> styles;
    std::set<Path> offeredNames;
    std::set<Path> parentNames;
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // Each returns true when the user confirmed (OK), the result then in the output argument;
    // false for Cancel or the close box, the output then meaningless. Errors propagate.
    // `output` arrives empty.
    virtual bool EditDatabases(const DatabasesInput& input, std::vector<DatabaseAttr::Class>& output) = 0;
    // Edits `graticule` in place.
    virtual bool EditGraticule(Graticule::Class& graticule) = 0;
    // `output` arrives as a copy of the input's styles.
    virtual bool EditLineStyles(const LineStylesInput& input, LineStyles& output) = 0;
};

// Installs the process's dialogs and returns the ones replaced; null puts the headless ones
// (always Cancel) back.
std::shared_ptr<IDialogs> SetDialogs(std::shared_ptr<IDialogs> dialogs);
IDialogs& Dialogs();

// Plays queued user actions, one per dialog shown, in order across the three kinds; a dialog shown
// when its queue is empty is cancelled. Every input is recorded.
class ScriptedNewMapDialogs final : public IDialogs {
public:
    // What the user does in the open dialog to its output, then true for OK or false for Cancel.
    using DatabasesStep = std::function<bool(std::vector<DatabaseAttr::Class>& output)>;
    using GraticuleStep = std::function<bool(Graticule::Class& graticule)>;
    using LineStylesStep = std::function<bool(LineStyles& output)>;

    void QueueDatabases(DatabasesStep step) { fDatabaseSteps.push_back(std::move(step)); }
    void QueueGraticule(GraticuleStep step) { fGraticuleSteps.push_back(std::move(step)); }
    void QueueLineStyles(LineStylesStep step) { fLineStyleSteps.push_back(std::move(step)); }

    bool EditDatabases(const DatabasesInput& input, std::vector<DatabaseAttr::Class>& output) override;
    bool EditGraticule(Graticule::Class& graticule) override;
    bool EditLineStyles(const LineStylesInput& input, LineStyles& output) override;

    std::vector<DatabasesInput> databaseRequests;
    // The graticules as the dialog received them (clones taken before the step ran).
    std::vector<std::shared_ptr<Graticule::Class>> graticuleRequests;
    std::vector<LineStylesInput> lineStyleRequests;

private:
    std::deque<DatabasesStep> fDatabaseSteps;
    std::deque<GraticuleStep> fGraticuleSteps;
    std::deque<LineStylesStep> fLineStyleSteps;
};

}  // namespace NewMapDialogs
