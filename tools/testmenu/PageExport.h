#pragma once
// What the main job's commands share: the frame window's periodic work done by hand on this
// thread (the UI thread of a program without windows), and the export of a whole page.

#include "controller/export/FileExport.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class Model;

namespace TestMenu {

// One tick of the frame window: queued window messages (error notifications among them), then
// the thread-rendered object manager's message and timer, which retire maps that finished drawing.
void FrameTick();
// Ticks every `milliseconds` until no page item of `model` draws and no manager message waits.
void WaitUntilDrawn(const std::shared_ptr<Model>& model, int milliseconds = 50);

// Why the page cannot be exported into `path`, or nothing when it can: "Cannot export to <path>: "
// and the reason: the path names a folder, its ending names no export format (the known ones are
// listed), or its folder does not exist or cannot be written.
std::optional<std::string> ExportPathProblem(const std::string& path);

// The whole page of `model` exported into `path` as the Export Document command exports it, in
// the format the path's ending names; a raster format with the options its dialog proposes for
// the page, changed by `adjust` when given. True when the file was written; the file there
// before is replaced only by a complete one. Errors are queued for the frame window as the
// command queues them, also a path that ExportPathProblem refuses.
bool ExportPage(const std::shared_ptr<Model>& model, const std::string& path,
                const std::function<void(ExportDocument::ExportOptions&)>& adjust = {});

// "<path>: W x H pixels" for a raster file, "<path>: N page(s)" for a PDF, as read back from the
// written file; "<path>: unreadable" when it cannot be read.
std::string DescribeWrittenFile(const std::string& path);

}  // namespace TestMenu
