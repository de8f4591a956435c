#pragma once
// What the facade's parts share on the core's side (never included by the Winelib shell).

#include "win/portable/ShellFacade.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/threads/Cancellation.h"

#include <exception>
#include <memory>

class DocumentFileHandler;
class ProjectionMenus;

namespace ShellFacade {

// Every facade entry point runs core code under this: errors go to the queue the frame shows,
// a cancellation silently. True when the body returned.
template <class Body>
bool ReportingErrors(Body&& body) noexcept {
    try {
        body();
        return true;
    } catch (const cancel_exception&) {
        return false;
    } catch (const std::exception& e) {
        ErrorMessages::ReportException(e);
        return false;
    } catch (...) {
        ErrorMessages::ReportUnknownException();
        return false;
    }
}

// The document a window of the shell holds; null for an unknown number.
std::shared_ptr<DocumentFileHandler> HandlerOf(DocumentId document);
// The frame's projection menus; null before they are built.
std::shared_ptr<ProjectionMenus> CurrentProjectionMenus();

}  // namespace ShellFacade
