/*
 * Puts the map with the smaller left edge first and leaves the other settings at their defaults.
 */
#include "controller/animation/AnimationSettings.h"

AnimationSettings DefaultAnimationSettings(const std::shared_ptr<MapPageItem>& a, const std::shared_ptr<MapPageItem>& b) {
    AnimationSettings settings;
    const bool swap = b->Bounds().x0 < a->Bounds().x0;
    settings.firstMap = swap ? b : a;
    settings.secondMap = swap ? a : b;
    return settings;
}
