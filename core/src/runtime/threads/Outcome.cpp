/*
 * Maps the way a work function ends to an outcome code.
 */
#include "runtime/threads/Outcome.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/threads/Cancellation.h"

WorkOutcome RunReportingOutcome(void (*work)(void*), void* context) noexcept {
    try {
        work(context);
        return kWorkFinished;
    } catch (const cancel_exception&) {
        // Caught ahead of std::exception, its base, whose handler would report it as a failure.
        return kWorkCancelled;
    } catch (const std::exception& e) {
        ErrorMessages::ReportException(e);
    } catch (...) {
        ErrorMessages::ReportUnknownException();
    }
    return kWorkFailed;
}
