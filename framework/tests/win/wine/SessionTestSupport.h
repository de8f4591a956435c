#pragma once
// The session test's window into the core (plain types: the Wine side includes it too): the maps
// of an open document as the user made them, the page as the core itself renders it, the script
// runner's state and the per-user scripts folder.

#include "win/portable/ShellFacade.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SessionTestSupport {
// The first map placed in the open document of that title (the lowest on the page): its projection's
// name, its databases' paths, whether it has a boundary ("" / empty / false when there is none).
std::string MapProjection(const std::string& title) noexcept;
std::vector<std::string> MapDatabases(const std::string& title) noexcept;
bool MapHasBoundary(const std::string& title) noexcept;
// Whether some page item of that document still draws on its thread.
bool Drawing(const std::string& title) noexcept;
// The document's page size in points; false without the document.
bool PageSize(const std::string& title, double& width, double& height) noexcept;
// The area an export of the first map alone covers, in points: left, top, right, bottom.
bool MapExportArea(const std::string& title, double area[4]) noexcept;
// The page as the core renders it for printing, at `pixelsPerPoint`, over white: 8-bit red,
// green, blue rows, top-down; empty when it could not be rendered.
struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};
Picture RenderPage(ShellFacade::DocumentId document, double pixelsPerPoint) noexcept;
// Writes a picture as a binary PPM (POSIX path); false when it could not be written.
bool WritePPM(const Picture& picture, const std::string& path) noexcept;
// Writes a text file (POSIX path).
bool WriteText(const std::string& path, const std::string& text) noexcept;
// The per-user scripts folder, where the Script menu finds a user's scripts.
std::string UserScriptsFolder() noexcept;
// The script runner: whether a script runs; whether the last run's thread has ended.
bool ScriptRunning() noexcept;
bool ScriptEnded() noexcept;
// Sets the process's file-size limit to `bytes` (0 lifts it again to what it was before).
bool LimitFileSize(std::uint64_t bytes) noexcept;
// The names of the files in a folder (POSIX path), sorted.
std::vector<std::string> FilesIn(const std::string& folder) noexcept;
}  // namespace SessionTestSupport
