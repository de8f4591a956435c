#include "uimodel/crossthread/CrossThreadCall.h"

#include "runtime/encoding/UTFString.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/formatting/Formatting.h"

#include <exception>

void cross_thread_function_call_base::Execute() noexcept {
    fFailed = false;
    fFailureText.clear();
    try {
        Invoke();
    } catch (const std::exception& error) {
        // The flag first: should copying the text fail, the worker still learns of the failure
        // (as the unrecorded one).
        fFailed = true;
        try {
            fFailureText = error.what();
        } catch (...) {
        }
    } catch (...) {
        fFailed = true;
        try {
            fFailureText = kUnknownText;
        } catch (...) {
        }
    }
    // The worker may destroy the call as soon as it wakes: nothing touches it after this.
    fDone.release();
}

void cross_thread_function_call_base::Abandon(const char* text) noexcept {
    fFailed = true;
    try {
        fFailureText = text;
    } catch (...) {
    }
    fDone.release();
}

cross_thread_dispatch_site::~cross_thread_dispatch_site() {
    try {
        const std::lock_guard<std::mutex> guard(fLock);
        while (!fQueue.empty()) {
            cross_thread_function_call_base* call = fQueue.front();
            fQueue.pop_front();
            call->Abandon(cross_thread_function_call_base::kAbandonedText);
        }
    } catch (const std::exception& error) {
        ErrorMessages::FatalError(UTF8String(error.what()));
    }
}

cross_thread_dispatch_site& cross_thread_dispatch_site::Process() {
    static cross_thread_dispatch_site site;
    return site;
}

void cross_thread_dispatch_site::Call(cross_thread_function_call_base& call) {
    {
        const std::lock_guard<std::mutex> guard(fLock);
        fQueue.push_back(&call);
    }
    call.fDone.acquire();
    if (!call.fFailed) return;
    const char* message = call.fFailureText.empty() ? cross_thread_function_call_base::kUnrecordedText
                                                    : call.fFailureText.c_str();
    // The text passes through the message formatter like every other message of the program.
    throw Formatting::Exception(UTF8String(message), kEmptyUTF8String, kEmptyUTF8String, kEmptyUTF8String,
                                kEmptyUTF8String);
}

bool cross_thread_dispatch_site::DispatchOne() {
    cross_thread_function_call_base* call = nullptr;
    {
        const std::lock_guard<std::mutex> guard(fLock);
        if (fQueue.empty()) return false;
        call = fQueue.front();
        fQueue.pop_front();
    }
    call->Execute();
    return true;
}

std::size_t cross_thread_dispatch_site::Pending() const {
    const std::lock_guard<std::mutex> guard(fLock);
    return fQueue.size();
}
