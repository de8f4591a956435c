#pragma once
// What the facade's parts share on the core's side (never included by the Winelib shell): the
// documents and menus that ShellFacade.cpp keeps, for the facade's other parts.

#include "win/portable/ReportingErrors.h"
#include "win/portable/ShellFacade.h"

#include <memory>

class DocumentFileHandler;
class ProjectionMenus;

namespace ShellFacade {

// The document a window of the shell holds; null for an unknown number.
std::shared_ptr<DocumentFileHandler> HandlerOf(DocumentId document);
// The frame's projection menus; null before they are built.
std::shared_ptr<ProjectionMenus> CurrentProjectionMenus();

}  // namespace ShellFacade
