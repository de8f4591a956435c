/*
 * Picks the maps out of a selection by a dynamic cast, and passes changed values to the
 * controller, choosing its call by how many maps change.
 */
#include "views/document/MapSelection.h"

MapSelection MapSelection::Of(const Objects& selection) {
    MapSelection result;
    result.selected = selection.size();
    for (const auto& object : selection)
        if (dynamic_cast<MapSettings::Class*>(object.get())) result.maps.push_back(object);
    return result;
}

std::shared_ptr<ModelObject> MapSelection::OneMap() const {
    // Both counts are tested, so a map selected together with a text label gives null.
    return selected == 1 && maps.size() == 1 ? maps.front() : nullptr;
}

MapSettings::Class& MapSelection::SettingsOf(const std::shared_ptr<ModelObject>& map) {
    return dynamic_cast<MapSettings::Class&>(*map);
}

void MapSelection::Apply(IViewController& controller, const Objects& maps, const MapAttribute::Values& values) {
    if (maps.empty()) return;
    if (maps.size() == 1) controller.ChangeMapSettings(maps.front(), values);
    else controller.SetMapAttributes(maps, values);
}
