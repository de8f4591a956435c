#pragma once
// What the main job's commands share: the frame window's periodic work done by hand on this
// thread (the UI thread of a program without windows), and the Export Document command with the
// Save dialog answering a given path.

#include "uimodel/dialogs/HeadlessPresenter.h"

#include <memory>
#include <string>

class Model;

namespace TestMenu {

// One tick of the frame window: queued window messages (error notifications among them), then
// the thread-rendered object manager's message and timer, which retire maps that finished drawing.
void FrameTick();
// Ticks every `milliseconds` until no page item of `model` draws and no manager message waits.
void WaitUntilDrawn(const std::shared_ptr<Model>& model, int milliseconds = 50);

// The Export Document command over the whole page of `model` into `path`, the format chosen by
// its extension (".pdf", ".tif", ".jpg", ".psb"); `options` edits the raster options dialog before
// OK (empty: its defaults). Errors are queued for the frame window as the command queues them;
// true when the file exists afterwards.
bool ExportPage(const std::shared_ptr<Model>& model, const std::string& path,
                DynamicUI::ScriptedDialogPresenter::Edit options = {});

// "<path>: W x H pixels" for a raster file, "<path>: N page(s)" for a PDF, as read back from the
// written file; "<path>: unreadable" when it cannot be read.
std::string DescribeWrittenFile(const std::string& path);

}  // namespace TestMenu
