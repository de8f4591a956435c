#pragma once
// How the shell's portable half runs core code for the window side, on the core's side only
// (never included by the Winelib shell): the facade's entry points and the forms' handlers alike,
// so that it stands below both.

#include "runtime/errors/ErrorMessages.h"
#include "runtime/threads/Cancellation.h"

#include <exception>

namespace ShellFacade {

// Runs `body`: errors go to the queue the frame shows, a cancellation silently. True when the body
// returned.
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

}  // namespace ShellFacade
