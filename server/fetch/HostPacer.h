#pragma once

#include <QString>

#include <chrono>
#include <map>
#include <mutex>

// How gently the hosts of other forum engines are asked: real sites, not the forum this program
// was made for, which block a reader that asks too fast.
struct PacingSettings {
    int pauseMs = 1000; // between the end of one request to a host and the start of the next
    // The longest one wait for a host that answered 429 or 503 may last, whatever it asked for.
    int busyWaitCapSeconds = 120;
};

// The paced hosts (with their ports): at most one request at a time to each, a pause after
// each, and a longer wait after a host asked for one. Hosts are paced once a request marked
// for pacing was queued for them; every other host is not held back at all. Thread-safe.
class HostPacer {
public:
    using Clock = std::chrono::steady_clock;

    void Set(const PacingSettings& settings);
    PacingSettings Settings() const;

    // Paces `host` from now on.
    void Mark(const QString& host);
    bool IsPaced(const QString& host) const;
    // True when a request to `host` may start now: the host is not paced, or nothing runs on it
    // and its pause is over, and then it is held until Release (`taken` tells which).
    bool TryTake(const QString& host, bool* taken);
    // True when TryTake would succeed now (takes nothing).
    bool Ready(const QString& host) const;
    // A request taken by TryTake has ended; the next may start after the pause.
    void Release(const QString& host);
    // The host asked to be left alone for `seconds` (at least 1, at most the cap).
    void Defer(const QString& host, int seconds);
    // How long until a paced host that waits now becomes ready, at most `limitMs`; `limitMs`
    // when none waits.
    int MsUntilReady(int limitMs) const;

private:
    struct Host {
        bool busy = false;
        Clock::time_point readyAt{};
    };
    mutable std::mutex mutex_;
    PacingSettings settings_;
    std::map<QString, Host> hosts_;
};
