#pragma once
// What the main job's commands share: the frame window's periodic work done by hand on this
// thread (the UI thread of a program without windows), and the export of a whole page.

#include "controller/export/FileExport.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// A file to export a page into: its path, whose ending names the format, and for a raster format
// a change of the options its dialog proposes for the page (none: those options).
struct PageFile {
    std::string path;
    std::function<void(ExportDocument::ExportOptions&)> adjust;
};

// The whole page of `model` exported into each file as the Export Document command exports it,
// on this thread, from one collection of what its page items rendered (ExportToFiles). Per file
// in order, whether it was written; a file there before is replaced only by a complete one.
// Errors are queued for the frame window as the command queues them, also a path that
// ExportPathProblem refuses.
std::vector<bool> ExportPage(const std::shared_ptr<Model>& model, const std::vector<PageFile>& files);
// One file.
bool ExportPage(const std::shared_ptr<Model>& model, const std::string& path,
                const std::function<void(ExportDocument::ExportOptions&)>& adjust = {});

// "<path>: W x H pixels" for a raster file, "<path>: N page(s)" for a PDF, as read back from the
// written file; "<path>: unreadable" when it cannot be read.
std::string DescribeWrittenFile(const std::string& path);

}  // namespace TestMenu
