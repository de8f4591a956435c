#pragma once
// The catalogue's projections under one class as the menu tests compare them: "name;" each, a
// family as "name{a;b;};", in catalogue order.

#include "uimodel/projectionhierarchy/ProjectionHierarchy.h"

#include <string>

inline std::string ProjectionCatalogueLines(const ProjectionHierarchy::Class& projectionClass) {
    std::string lines;
    for (const auto& child : projectionClass.GetChildren()) {
        lines += child->GetLocalizedName().s;
        if (const auto family = child->AsFamily()) {
            lines += "{";
            for (const auto& member : family->GetChildren()) lines += member->GetLocalizedName().s + ";";
            lines += "}";
        }
        lines += ";";
    }
    return lines;
}
