#pragma once
// Named process-wide notifications between windows. A window subscribes a callback under a name;
// sending the name runs every callback subscribed under it. "manageChangeCounts" can be deferred:
// while deferred, sending it only marks it pending, and resuming sends it once if it was.
//
// Used on the user-interface thread only; nothing here is locked. No operation lets an exception
// out: cancellation is swallowed, any other failure is reported through ErrorMessages.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

class Notifications {
public:
    // A window is only an identity here (its address); the registry never calls through it.
    using Window = const void*;
    using Callback = std::function<void()>;

    static constexpr const char* kScreenResolutionChanged = "screenResolutionChanged";
    static constexpr const char* kManageChangeCounts = "manageChangeCounts";
    static constexpr const char* kRedrawAllRulers = "redrawAllRulers";
    static constexpr const char* kRedrawAllModelViews = "redrawAllModelViews";

    // The process-wide instance, created on first use and kept until the process ends.
    static Notifications& Instance();

    // Stores a copy of `callback` for (name, window), replacing one subscribed there before.
    void Subscribe(const char* name, Window window, Callback callback);
    // Removes every subscription of `window`; a window without any is fine.
    void UnsubscribeWindow(Window window);
    // Runs the callbacks of `name` in the order of their windows' addresses, or only marks the
    // name pending while it is deferred. A throwing callback is reported and the rest still run.
    // Subscriptions made during the send wait for the next one; a window unsubscribed during the
    // send is not called afterwards.
    void Send(const char* name);

    // Holds "manageChangeCounts" back; a pending mark survives a repeated deferral (no nesting).
    void DeferChangeCounts();
    // Ends the deferral and sends "manageChangeCounts" once when it was sent meanwhile.
    void ResumeChangeCounts();

    Notifications(const Notifications&) = delete;
    Notifications& operator=(const Notifications&) = delete;

private:
    Notifications() = default;

    using Key = std::pair<std::string, Window>;  // name byte-wise, then window address

    std::map<Key, Callback> fSubscriptions;
    std::map<Window, std::set<std::string>> fWindowNames;
    std::map<std::string, bool> fDeferred;  // name -> pending
};
