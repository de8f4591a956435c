#pragma once
// The automatic map gallery of the Test menu: fills a document with one map for each projection
// of the catalogue (a reprojection map, a distortion map or both), laid out in rows with the
// projection's name under each map. Start runs the layout dialog and arms the gallery; the frame
// window's timer calls Step on every tick, and each step places at most one map, waiting while any
// thread-rendered object still draws, so maps render one after another. Each placed map is
// announced as the line "<index> = <name>" on the output (standard output by default).
//
// The gallery walks the unique projection names: each projection of the catalogue once, under its
// first name, in the order of the projection hierarchy. The hierarchy belongs to the UI model,
// above the views, so the shell installs its walk (InstallNameSource); until then the registry's
// own order serves. UI thread only.

#include "views/document/ViewController.h"
#include "views/document/ViewUI.h"

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Model;

namespace AutoTest {

// Every projection met in hierarchy order, each as its list of names (first name first).
using NameSource = std::function<std::vector<std::vector<UTF8String>>()>;
// Replaces the walk; empty restores the registry's order.
void InstallNameSource(NameSource source);
// Replaces where the "<index> = <name>" lines go; empty restores standard output.
void InstallOutput(std::function<void(const std::string& line)> output);
// Replaces the question whether some thread-rendered object still draws; empty restores the
// thread-rendered object manager's answer.
void InstallDrawingProbe(std::function<bool()> probe);

// Each projection's first name, unless one of the names of an earlier projection already used it.
std::vector<UTF8String> UniqueProjectionNames(const std::vector<std::vector<UTF8String>>& projections);
// Rebuilds the process-wide list from the name source and returns a copy.
std::vector<UTF8String> CopyUniqueProjectionNames();

// Runs the "AutoTest" dialog and, on OK, arms the gallery over `target`: kinds 1 reprojection
// maps, 2 distortion maps, 3 both (the reprojection first). Every field that does not parse takes
// its default.
void Start(const std::shared_ptr<Model>& target, std::int32_t kinds, std::shared_ptr<IViewController> controller,
           std::shared_ptr<IViewUI> ui);
// One tick: places the next map, or finishes the gallery, or waits. Any error stops the gallery
// (and is reported unless it is a cancellation).
void Step();
// Whether a gallery is armed.
bool IsRunning();
// Disarms without finishing the row.
void Stop();

}  // namespace AutoTest
