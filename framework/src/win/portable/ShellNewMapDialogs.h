#pragma once
// The new-map choices' dialogs as the window shell shows them (controller/newmap/NewMapDialogs.h):
// the databases, the graticule and the line styles in their dialogs. The facade installs it while it runs. Core side only; UI thread only.

#include "controller/newmap/NewMapDialogs.h"

class ShellNewMapDialogs final : public NewMapDialogs::IDialogs {
public:
    bool EditDatabases(const NewMapDialogs::DatabasesInput& input, std::vector<DatabaseAttr::Class>& output) override;
    bool EditGraticule(Graticule::Class& graticule) override;
    bool EditLineStyles(const NewMapDialogs::LineStylesInput& input, LineStyles& output) override;
};
