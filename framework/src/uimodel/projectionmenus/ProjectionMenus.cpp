/*
 * Fills the shell's pop-up menus from the projection catalogue and keeps their items in step with
 * the selected maps. Fill pairs each class with a pop-up, and AddChild turns projections into
 * items and families into sub-menus. Items from every level go into one flat list, so ResetChecks
 * and UpdateChecks need not walk the menus. Each item carries its projection as user data and this
 * set as owner, which is how a command number leads back to a projection name.
 */
#include "uimodel/projectionmenus/ProjectionMenus.h"

#include "uimodel/coreui/CoreUI.h"

#include "runtime/errors/Assertion.h"

namespace {

std::shared_ptr<ProjectionMenus>& CurrentProjectionMenus() {
    // Created on first use and handed out by reference, so that Rebuild can replace the pointer in
    // place.
    static std::shared_ptr<ProjectionMenus> current;
    return current;
}

}  // namespace

ProjectionMenus::ProjectionMenus(const std::vector<CoreUI::MenuHandle>& popUps)
    : ProjectionMenus(popUps, ProjectionHierarchy::Build()) {}

ProjectionMenus::ProjectionMenus(const std::vector<CoreUI::MenuHandle>& popUps,
                                 std::shared_ptr<ProjectionHierarchy::Root> catalogue, SynonymsOf synonyms)
    : fCatalogue(std::move(catalogue)), fSynonyms(std::move(synonyms)) {
    Fill(popUps);
}

ProjectionMenus::~ProjectionMenus() {
    fProjectionItems.clear();
    fClassMenus.clear();
    fCatalogue.reset();
}

void ProjectionMenus::Fill(const std::vector<CoreUI::MenuHandle>& popUps) {
    const auto& classes = fCatalogue->GetChildren();
    if (classes.size() != popUps.size())
        AssertionFailed(__FILE__, __LINE__,
                        "The number of projection classes and the number of projection menus are different");
    // Stops at the shorter of the two lists, so a differing count never indexes past either end.
    for (std::size_t i = 0; i < popUps.size() && i < classes.size(); ++i) {
        auto menu = std::make_shared<CoreUI::Menu>(popUps[i]);
        fClassMenus.push_back(menu);
        for (const auto& child : classes[i]->GetChildren()) AddChild(child, *menu);
    }
}

void ProjectionMenus::AddChild(const std::shared_ptr<ProjectionHierarchy::FamilyOrProjection>& child,
                               CoreUI::Menu& menu) {
    if (const auto projection = child->AsProjection()) {
        // UpdateChecks and GetProjectionName cast the user data back to Projection without a
        // check, so every item put into fProjectionItems must carry one.
        fProjectionItems.push_back(menu.AppendItem(projection->GetLocalizedName(), this, projection));
        return;
    }
    if (const auto family = child->AsFamily()) {
        auto subMenu = std::make_shared<CoreUI::Menu>();
        for (const auto& member : family->GetChildren()) AddChild(member, *subMenu);
        menu.AppendSubMenu(family->GetLocalizedName(), this, subMenu);
    }
}

std::shared_ptr<ProjectionMenus> ProjectionMenus::Rebuild(const std::vector<CoreUI::MenuHandle>& popUps) {
    // Drops the old set before the new one is built. A caller still holding the pointer from
    // Current keeps the old set alive beyond this.
    CurrentProjectionMenus().reset();
    CurrentProjectionMenus() = std::make_shared<ProjectionMenus>(popUps);
    return CurrentProjectionMenus();
}

std::shared_ptr<ProjectionMenus> ProjectionMenus::Current() { return CurrentProjectionMenus(); }

void ProjectionMenus::ResetChecks() {
    for (const auto& item : fProjectionItems) {
        item->SetEnabled(false);
        item->SetCheck(0);
        item->SetParentCheck(0);
    }
}

void ProjectionMenus::UpdateChecks(const ProjectionHierarchy::NameSet& names) {
    fModifierDown = CoreUI::GetModifierKeys() != 0;
    // Starts from the names themselves, so a name without synonyms can still match its item.
    ProjectionHierarchy::NameSet expanded = names;
    for (const auto& name : names)
        for (const auto& synonym : fSynonyms(name)) expanded.insert(synonym);

    bool enabled = true;
    int mark = 0;
    // Tested before the empty selection: with a modifier down the items are enabled even when no
    // map is selected.
    if (fModifierDown) {
        mark = 0;
    } else if (names.empty()) {
        enabled = false;
    } else {
        // Counts the names given, not the expanded set: one name with three synonyms still gets
        // mark 2.
        mark = names.size() == 1 ? 2 : 1;
    }

    // Needs its own pass, because the items of a family share one parent. Clearing inside the next
    // loop would let an unchecked item erase the mark an earlier sibling had set.
    for (const auto& item : fProjectionItems) item->SetParentCheck(0);
    for (const auto& item : fProjectionItems) {
        const auto projection = std::static_pointer_cast<ProjectionHierarchy::Projection>(item->GetUserData());
        const bool found = expanded.count(projection->GetEntry()->name) != 0;
        item->SetEnabled(enabled);
        item->SetCheck(found ? mark : 0);
        if (found && mark != 0) item->SetParentCheck(1);
    }
}

bool ProjectionMenus::OwnsCommand(std::uint32_t command) const {
    const auto item = CoreUI::MenuItem::FindByCommand(command);
    return item && item->GetOwner() == this;
}

ProjectionHierarchy::NameRecord ProjectionMenus::GetProjectionName(std::uint32_t command) const {
    const auto item = CoreUI::MenuItem::FindByCommand(command);
    // The owner test must come before the cast, since the user data of another owner's item need
    // not be a projection.
    if (!item || item->GetOwner() != this) return {};
    return std::static_pointer_cast<ProjectionHierarchy::Projection>(item->GetUserData())->GetEntry()->name;
}
