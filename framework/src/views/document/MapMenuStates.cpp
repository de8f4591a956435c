// The map menus' check marks and their setters: each collector summarises the selected maps for
// the window, each setter applies a choice, in one change, to the maps that do not have it yet
// (so choosing the item that is already checked adds no undo step).

#include "views/document/LumDocumentView.h"

#include "evaluation/interruption/Presets.h"
#include "runtime/parsing/Parsing.h"

#include <set>
#include <string>

namespace {

template <class T>
T MenuMapValue(const std::shared_ptr<ModelObject>& map, int id) {
    return std::any_cast<T>(dynamic_cast<MapSettings::Class&>(*map).GetAttribute(id));
}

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
std::vector<std::shared_ptr<ModelObject>> MapsWith(const std::vector<std::shared_ptr<ModelObject>>& maps, int id) {
    std::vector<std::shared_ptr<ModelObject>> answering;
    for (const auto& map : maps)
        if (dynamic_cast<MapSettings::Class&>(*map).HasAttribute(id)) answering.push_back(map);
    return answering;
}

Classified ClassifyMap(const std::shared_ptr<ModelObject>& map) {
    const auto scheme = MenuMapValue<std::shared_ptr<const IInterruption::Base>>(map, MapAttribute::kInterruption);
    Classified c{IInterruption::kNone, 0, false};
    if (scheme) c.kind = IInterruption::Classify(*scheme, c.count, c.symmetric);
    return c;
}

}  // namespace

std::int32_t LumDocumentView::GetQualityState() const {
    std::int32_t r = 0;
    for (const auto& map : MapsWith(SelectedMaps(), MapAttribute::kRenderQuality)) {
        const auto q = MenuMapValue<std::uint16_t>(map, MapAttribute::kRenderQuality);
        const std::int32_t b = q == 0 ? 1 : q == 1 ? 2 : 4;
        if (r == 0) r = b;
        else if (r != b) r = r | b | 8;
    }
    return r;
}

void LumDocumentView::SetQuality(std::uint16_t quality) {
    Objects maps;
    for (const auto& map : MapsWith(SelectedMaps(), MapAttribute::kRenderQuality))
        if (MenuMapValue<std::uint16_t>(map, MapAttribute::kRenderQuality) != quality) maps.push_back(map);
    ApplyToMaps(maps, {{MapAttribute::kRenderQuality, quality}});
}

std::int32_t LumDocumentView::GetTissotState() const {
    std::int32_t r = 0;
    for (const auto& map : MapsWith(SelectedMaps(), MapAttribute::kTissotNetwork)) {
        const std::int32_t b = MenuMapValue<std::uint16_t>(map, MapAttribute::kTissotNetwork) != 0 ? 2 : 1;
        if (r == 0) r = b;
        else if (r != b) return 3;
    }
    return r;
}

void LumDocumentView::ToggleTissot() {
    const std::uint16_t value = GetTissotState() == 2 ? 0 : 1;
    Objects maps;
    for (const auto& map : MapsWith(SelectedMaps(), MapAttribute::kTissotNetwork))
        if ((MenuMapValue<std::uint16_t>(map, MapAttribute::kTissotNetwork) != 0) != (value != 0)) maps.push_back(map);
    ApplyToMaps(maps, {{MapAttribute::kTissotNetwork, value}});
}

std::map<std::int32_t, std::int32_t> LumDocumentView::GetGeneralizationState() const {
    std::map<std::int32_t, std::int32_t> state;
    if (SelectionCount() == 0) return state;
    std::set<std::int32_t> methods;
    std::set<bool> bezier;
    for (const auto& map : MapsWith(SelectedMaps(), MapAttribute::kGeneralizationKind)) {
        methods.insert(MenuMapValue<GeneralizationKind>(map, MapAttribute::kGeneralizationKind));
        bezier.insert(MenuMapValue<bool>(map, MapAttribute::kConvertToBezier));
    }
    for (std::int32_t k : {0, 1, 2}) state[k] = CheckStateOf(methods.count(k) != 0, methods.size());
    state[kBezierKey] = CheckStateOf(bezier.count(true) != 0, bezier.size());
    return state;
}

void LumDocumentView::SetGeneralization(std::int32_t value) {
    const Objects all = MapsWith(SelectedMaps(), MapAttribute::kGeneralizationKind);
    Objects maps;
    if (value == kBezierKey) {
        bool anyOff = false;
        for (const auto& map : all) anyOff = anyOff || !MenuMapValue<bool>(map, MapAttribute::kConvertToBezier);
        for (const auto& map : all)
            if (MenuMapValue<bool>(map, MapAttribute::kConvertToBezier) != anyOff) maps.push_back(map);
        ApplyToMaps(maps, {{MapAttribute::kConvertToBezier, anyOff}});
    } else if (value >= 0 && value <= 2) {
        for (const auto& map : all)
            if (MenuMapValue<GeneralizationKind>(map, MapAttribute::kGeneralizationKind) != value) maps.push_back(map);
        ApplyToMaps(maps, {{MapAttribute::kGeneralizationKind, static_cast<GeneralizationKind>(value)}});
    }
}

std::map<std::int32_t, std::int32_t> LumDocumentView::GetInterruptionState() const {
    std::map<std::int32_t, std::int32_t> state;
    if (SelectionCount() == 0) return state;
    std::set<std::int32_t> kinds;
    for (const auto& map : MapsWith(SelectedMaps(), MapAttribute::kInterruption)) kinds.insert(ClassifyMap(map).kind);
    for (std::int32_t k = 0; k <= 10; ++k) state[k] = CheckStateOf(kinds.count(k) != 0, kinds.size());
    return state;
}

void LumDocumentView::SetInterruption(std::int32_t kind) {
    const Objects maps = MapsWith(SelectedMaps(), MapAttribute::kInterruption);
    std::uint32_t count = 0;
    bool formulation = false;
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
                    formulationsAgree = false;
                    break;
                }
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
            if (!UI().RunGores(gores)) return;
            if (gores.rosette) formulation = gores.formulation == 1;
            unsigned parsed = 0;
            if (Parsing::Unsigned(gores.countText, parsed)) {
                count = parsed;
                break;
            }
            UI().ShowError(UTF8String("You must supply an integer value for the gore count"), UTF8String("Gores"));
        }
    }
    const auto scheme = IInterruption::MakeFromKind(kind, count, formulation);
    Objects changing;
    for (const auto& map : maps) {
        const Classified c = ClassifyMap(map);
        const bool counted = kind == IInterruption::kGlobeGores || kind == IInterruption::kRosette;
        if (c.kind != kind || (counted && c.count != count) || (kind == IInterruption::kRosette && c.symmetric != formulation))
            changing.push_back(map);
    }
    ApplyToMaps(changing, {{MapAttribute::kInterruption, std::shared_ptr<const IInterruption::Base>(scheme)}});
}

void LumDocumentView::GetProjectionMenuState(std::set<UTF8String>& names) const {
    for (const auto& map : MapsWith(SelectedMaps(), MapAttribute::kProjectionName)) names.insert(MenuMapValue<UTF8String>(map, MapAttribute::kProjectionName));
}

void LumDocumentView::ChooseProjectionFromMenu(const UTF8String& projectionName, bool placeNewMap) {
    if (placeNewMap) {
        PlaceNewMap(1, projectionName, 0);
        return;
    }
    Objects maps;
    for (const auto& map : MapsWith(SelectedMaps(), MapAttribute::kProjectionName))
        if (!(MenuMapValue<UTF8String>(map, MapAttribute::kProjectionName) == projectionName)) maps.push_back(map);
    ApplyToMaps(maps, {{MapAttribute::kProjectionName, projectionName}, {MapAttribute::kProjectionVersion, std::uint16_t(0)}});
}
