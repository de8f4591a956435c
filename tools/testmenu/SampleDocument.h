#pragma once
// The sample documents the program ships, each made by the program itself and saved as a real
// document file: the Help menu's Sample Documents opens the folder they are written into.

#include <string>

namespace TestMenu {

// The file name of the world-map sample.
inline constexpr const char* kWorldMapSample = "World Map.lum3";

// Saves into `path` a new document holding one Robinson world map of the plate carree image at
// `earthImage`, placed as the gallery places its maps (the new-map graticule and boundary), its
// page sized to the map with a margin. UI thread of a program without windows; returns once the
// map has drawn and the file is whole. Throws Formatting::Exception with the first error the map
// or the save reported (an image that is missing, a file that cannot be written); errors queued
// before the call are dropped. The new document stays among the open documents.
void MakeWorldMapSample(const std::string& path, const std::string& earthImage);

}  // namespace TestMenu
