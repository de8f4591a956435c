#pragma once
// The maps among a view's selection, as the map commands and the map menus take them: the
// selected objects that offer the map settings (MapSettings::Class), in selection order, and how
// many objects are selected in all. A value taken when a command runs or a menu is updated; UI
// thread only.

#include "views/document/ViewController.h"

#include "document/model/ModelObject.h"
#include "map/settings/MapAttributes.h"

#include <any>
#include <cstddef>
#include <memory>
#include <vector>

struct MapSelection {
    using Objects = std::vector<std::shared_ptr<ModelObject>>;

    Objects maps;
    std::size_t selected = 0;

    // The maps among `selection`.
    static MapSelection Of(const Objects& selection);
    // The map when it is all that is selected; null otherwise.
    std::shared_ptr<ModelObject> OneMap() const;

    // The settings of `map`, which must offer them.
    static MapSettings::Class& SettingsOf(const std::shared_ptr<ModelObject>& map);
    // Attribute `id` of `map` as T (std::bad_any_cast for another type).
    template <class T>
    static T Value(const std::shared_ptr<ModelObject>& map, int id) {
        return std::any_cast<T>(SettingsOf(map).GetAttribute(id));
    }
    // Writes `values` into `maps` through the controller: one map in one change of its settings,
    // several in one transaction for all; nothing for none.
    static void Apply(IViewController& controller, const Objects& maps, const MapAttribute::Values& values);
};
