/*
 * Sums up the selected maps' settings as menu check states, and writes a chosen menu item back to
 * the maps. The collectors filter the selection through MapsWith and fold what remains into bits,
 * a small code, or a set whose size tells whether the maps agree. The setters filter the same way,
 * keep just the maps whose value differs from the choice, and hand that list to
 * MapSelection::Apply, which does nothing when it is empty.
 */
#include "views/document/MapMenuStates.h"

#include "evaluation/interruption/Presets.h"
#include "runtime/parsing/Parsing.h"

#include <set>
#include <string>

namespace {

// `distinct` counts the different values among the maps: with values 0 and 2 present, items 0 and
// 2 are both mixed and item 1 is unchecked.
std::int32_t CheckStateOf(bool present, std::size_t distinct) {
    if (!present) return MenuCheck::kUnchecked;
    return distinct == 1 ? MenuCheck::kChecked : MenuCheck::kMixed;
}

struct Classified {
    IInterruption::Kind kind;
    std::uint32_t count;
    bool symmetric;
};

// The selected maps that answer `id`: a map without settings (not yet drawn, say) is left out
// of the menus' summaries rather than failing them.
MapSelection::Objects MapsWith(const MapSelection::Objects& maps, int id) {
    MapSelection::Objects answering;
    for (const auto& map : maps)
        if (MapSelection::SettingsOf(map).HasAttribute(id)) answering.push_back(map);
    return answering;
}

Classified ClassifyMap(const std::shared_ptr<ModelObject>& map) {
    const auto scheme = MapSelection::Value<std::shared_ptr<const IInterruption::Base>>(map, MapAttribute::kInterruption);
    Classified c{IInterruption::kNone, 0, false};
    // A null scheme counts as no interruption, so the initial kNone, 0 and false stand for it.
    if (scheme) c.kind = IInterruption::Classify(*scheme, c.count, c.symmetric);
    return c;
}

}  // namespace

std::int32_t MapMenuStates::GetQualityState() const {
    std::int32_t r = 0;
    for (const auto& map : MapsWith(fSelection.maps, MapAttribute::kRenderQuality)) {
        const auto q = MapSelection::Value<std::uint16_t>(map, MapAttribute::kRenderQuality);
        // Every quality other than 0 and 1 counts as final.
        const std::int32_t b = q == 0 ? 1 : q == 1 ? 2 : 4;
        // Once two maps differ, bit 8 stays set and later maps only add their own bits: draft then
        // final gives 1 | 4 | 8 = 13, and another draft leaves 13.
        if (r == 0) r = b;
        else if (r != b) r = r | b | 8;
    }
    return r;
}

void MapMenuStates::SetQuality(std::uint16_t quality) {
    MapSelection::Objects maps;
    for (const auto& map : MapsWith(fSelection.maps, MapAttribute::kRenderQuality))
        if (MapSelection::Value<std::uint16_t>(map, MapAttribute::kRenderQuality) != quality) maps.push_back(map);
    MapSelection::Apply(fController, maps, {{MapAttribute::kRenderQuality, quality}});
}

std::int32_t MapMenuStates::GetTissotState() const {
    std::int32_t r = 0;
    for (const auto& map : MapsWith(fSelection.maps, MapAttribute::kTissotNetwork)) {
        const std::int32_t b = MapSelection::Value<std::uint16_t>(map, MapAttribute::kTissotNetwork) != 0 ? 2 : 1;
        if (r == 0) r = b;
        else if (r != b) return 3;
    }
    return r;
}

void MapMenuStates::ToggleTissot() {
    // Only a selection that is all on turns off; a mixed one turns on, so a single step makes it
    // uniform.
    const std::uint16_t value = GetTissotState() == 2 ? 0 : 1;
    MapSelection::Objects maps;
    // Compares on with off rather than the numbers, so a map whose network value is neither 0 nor
    // 1 keeps it when the others are switched on.
    for (const auto& map : MapsWith(fSelection.maps, MapAttribute::kTissotNetwork))
        if ((MapSelection::Value<std::uint16_t>(map, MapAttribute::kTissotNetwork) != 0) != (value != 0)) maps.push_back(map);
    MapSelection::Apply(fController, maps, {{MapAttribute::kTissotNetwork, value}});
}

std::map<std::int32_t, std::int32_t> MapMenuStates::GetGeneralizationState() const {
    std::map<std::int32_t, std::int32_t> state;
    // Tests the selected objects, not the maps: a selection without maps still gets every key,
    // unchecked.
    if (fSelection.selected == 0) return state;
    std::set<std::int32_t> methods;
    std::set<bool> bezier;
    for (const auto& map : MapsWith(fSelection.maps, MapAttribute::kGeneralizationKind)) {
        methods.insert(MapSelection::Value<GeneralizationKind>(map, MapAttribute::kGeneralizationKind));
        bezier.insert(MapSelection::Value<bool>(map, MapAttribute::kConvertToBezier));
    }
    for (std::int32_t k : {0, 1, 2}) state[k] = CheckStateOf(methods.count(k) != 0, methods.size());
    state[kBezierKey] = CheckStateOf(bezier.count(true) != 0, bezier.size());
    return state;
}

void MapMenuStates::SetGeneralization(std::int32_t value) {
    const MapSelection::Objects all = MapsWith(fSelection.maps, MapAttribute::kGeneralizationKind);
    MapSelection::Objects maps;
    if (value == kBezierKey) {
        // One map with Bézier off is enough to turn it on for all. For on, off, on, anyOff is true
        // and just the second map changes.
        bool anyOff = false;
        for (const auto& map : all) anyOff = anyOff || !MapSelection::Value<bool>(map, MapAttribute::kConvertToBezier);
        for (const auto& map : all)
            if (MapSelection::Value<bool>(map, MapAttribute::kConvertToBezier) != anyOff) maps.push_back(map);
        MapSelection::Apply(fController, maps, {{MapAttribute::kConvertToBezier, anyOff}});
    } else if (value >= 0 && value <= 2) {
        for (const auto& map : all)
            if (MapSelection::Value<GeneralizationKind>(map, MapAttribute::kGeneralizationKind) != value) maps.push_back(map);
        MapSelection::Apply(fController, maps, {{MapAttribute::kGeneralizationKind, static_cast<GeneralizationKind>(value)}});
    }
}

std::map<std::int32_t, std::int32_t> MapMenuStates::GetInterruptionState() const {
    std::map<std::int32_t, std::int32_t> state;
    if (fSelection.selected == 0) return state;
    std::set<std::int32_t> kinds;
    for (const auto& map : MapsWith(fSelection.maps, MapAttribute::kInterruption)) kinds.insert(ClassifyMap(map).kind);
    for (std::int32_t k = 0; k <= 10; ++k) state[k] = CheckStateOf(kinds.count(k) != 0, kinds.size());
    return state;
}

void MapMenuStates::SetInterruption(std::int32_t kind) {
    const MapSelection::Objects maps = MapsWith(fSelection.maps, MapAttribute::kInterruption);
    std::uint32_t count = 0;
    bool formulation = false;
    // The other kinds skip the dialog and go on with count 0 and formulation false.
    if (kind == IInterruption::kGlobeGores || kind == IInterruption::kRosette) {
        while (true) {
            // The dialog's prefill from the maps, built afresh on every round.
            bool seenCount = false, countsAgree = true, seenRosette = false, formulationsAgree = true, firstFlag = false;
            std::uint32_t firstCount = 0;
            for (const auto& map : maps) {
                const Classified c = ClassifyMap(map);
                if (c.kind != IInterruption::kGlobeGores && c.kind != IInterruption::kRosette) continue;
                if (!seenCount) {
                    seenCount = true;
                    firstCount = c.count;
                } else if (c.count != firstCount) {
                    countsAgree = false;
                    // Differing counts also drop the formulation: counts 12, 12, 8 stop at the
                    // third map, and the dialog opens with "mixed" and formulation 0.
                    formulationsAgree = false;
                    break;
                }
                // Gores have a count but no formulation here, so they take part in the count
                // comparison only.
                if (c.kind != IInterruption::kRosette) continue;
                if (!seenRosette) {
                    seenRosette = true;
                    firstFlag = c.symmetric;
                } else if (c.symmetric != firstFlag) {
                    formulationsAgree = false;
                    break;
                }
            }
            ViewDialogs::Gores gores;
            gores.countText = !seenCount ? UTF8String("12") : countsAgree ? UTF8String(std::to_string(firstCount)) : UTF8String("mixed");
            gores.rosette = kind == IInterruption::kRosette;
            gores.formulation = (seenRosette && formulationsAgree && firstFlag) ? 1 : 0;
            if (!fUI.RunGores(gores)) return;
            if (gores.rosette) formulation = gores.formulation == 1;
            unsigned parsed = 0;
            if (Parsing::Unsigned(gores.countText, parsed)) {
                count = parsed;
                break;
            }
            fUI.ShowError(UTF8String("You must supply an integer value for the gore count"), UTF8String("Gores"));
        }
    }
    const auto scheme = IInterruption::MakeFromKind(kind, count, formulation);
    MapSelection::Objects changing;
    for (const auto& map : maps) {
        const Classified c = ClassifyMap(map);
        const bool counted = kind == IInterruption::kGlobeGores || kind == IInterruption::kRosette;
        // Count and formulation are compared only for the kinds that use them. When a rosette of 6
        // with formulation false is chosen, gores of 6 and a rosette of 6 with formulation true
        // change, while a rosette of 6 with formulation false is left alone.
        if (c.kind != kind || (counted && c.count != count) || (kind == IInterruption::kRosette && c.symmetric != formulation))
            changing.push_back(map);
    }
    // ClassifyMap reads the attribute through std::any_cast, which needs the exact type, so the
    // pointer is converted to that type here.
    MapSelection::Apply(fController, changing, {{MapAttribute::kInterruption, std::shared_ptr<const IInterruption::Base>(scheme)}});
}

void MapMenuStates::GetProjectionMenuState(std::set<UTF8String>& names) const {
    // Adds to the caller's set without clearing it, so names already there stay.
    for (const auto& map : MapsWith(fSelection.maps, MapAttribute::kProjectionName)) names.insert(MapSelection::Value<UTF8String>(map, MapAttribute::kProjectionName));
}

void MapMenuStates::ChooseProjection(const UTF8String& projectionName) {
    MapSelection::Objects maps;
    for (const auto& map : MapsWith(fSelection.maps, MapAttribute::kProjectionName))
        if (!(MapSelection::Value<UTF8String>(map, MapAttribute::kProjectionName) == projectionName)) maps.push_back(map);
    // The version is reset together with the name, so a map does not carry its former projection's
    // version over to the new one. A map that already has this projection is not in the list and
    // keeps its version.
    MapSelection::Apply(fController, maps, {{MapAttribute::kProjectionName, projectionName}, {MapAttribute::kProjectionVersion, std::uint16_t(0)}});
}
