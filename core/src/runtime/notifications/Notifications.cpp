/*
 * Keeps callbacks in a map ordered by name and then window, so that Send finds the subscribers of
 * a name as one contiguous run. A second index from window to names lets UnsubscribeWindow find
 * its entries without a scan, so both maps have to change together. Send works from a snapshot of
 * windows and looks each one up again, because callbacks may alter the maps. An entry in the
 * deferral map turns Send into setting a flag, which ResumeChangeCounts turns into one real send.
 */
#include "runtime/notifications/Notifications.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/threads/Cancellation.h"

#include <exception>
#include <vector>

namespace {

// Runs `action`, keeping every exception in: cancellation quietly, anything else reported.
template <class Action>
void Guarded(Action&& action) noexcept {
    try {
        action();
    } catch (const cancel_exception&) {
    } catch (const std::exception& e) {
        ErrorMessages::ReportException(e);
    } catch (...) {
        ErrorMessages::ReportUnknownException();
    }
}

}  // namespace

Notifications& Notifications::Instance() {
    static Notifications* instance = new Notifications;  // never destroyed: windows may outlive statics
    return *instance;
}

void Notifications::Subscribe(const char* name, Window window, Callback callback) {
    Guarded([&] {
        // The index comes first: should storing the callback then throw, the leftover name only
        // makes UnsubscribeWindow erase an absent key, which does nothing.
        fWindowNames[window].insert(name);
        fSubscriptions[Key(name, window)] = std::move(callback);
    });
}

void Notifications::UnsubscribeWindow(Window window) {
    Guarded([&] {
        const auto found = fWindowNames.find(window);
        if (found == fWindowNames.end()) return;
        for (const std::string& name : found->second) fSubscriptions.erase(Key(name, window));
        fWindowNames.erase(found);
    });
}

void Notifications::Send(const char* name) {
    Guarded([&] {
        const std::string key(name);
        if (const auto deferred = fDeferred.find(key); deferred != fDeferred.end()) {
            deferred->second = true;
            return;
        }
        // The subscribers as they stand now: a callback may subscribe or unsubscribe windows.
        std::vector<Window> windows;
        // The null window stands for the lowest address, so the search lands on the first entry of
        // the name.
        for (auto it = fSubscriptions.lower_bound(Key(key, nullptr)); it != fSubscriptions.end() && it->first.first == key; ++it)
            windows.push_back(it->first.second);
        for (Window window : windows) {
            const auto it = fSubscriptions.find(Key(key, window));
            if (it == fSubscriptions.end()) continue;  // unsubscribed by an earlier callback
            const Callback callback = it->second;      // the callback may replace its own entry
            Guarded([&] { callback(); });
        }
    });
}

void Notifications::DeferChangeCounts() {
    Guarded([&] { fDeferred.emplace(kManageChangeCounts, false); });
}

void Notifications::ResumeChangeCounts() {
    Guarded([&] {
        const auto found = fDeferred.find(kManageChangeCounts);
        if (found == fDeferred.end()) return;
        const bool pending = found->second;
        // Erased before sending, or Send would find the entry and only mark it pending again.
        fDeferred.erase(found);
        if (pending) Send(kManageChangeCounts);
    });
}
