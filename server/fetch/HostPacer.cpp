/*
 * Paces hosts under one mutex with a busy flag and a ready time per host. TryTake claims a free,
 * rested host, Release frees it and sets the next start after the pause, Defer pushes the ready
 * time further, and MsUntilReady tells waiting threads how long to sleep. Hosts never marked or
 * deferred are never held.
 */
#include "server/fetch/HostPacer.h"

#include <algorithm>

void HostPacer::Set(const PacingSettings& settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
    // Raised to floors: a pause is never negative and the cap is at least 1, the lower bound the
    // clamp in Defer needs.
    settings_.pauseMs = std::max(0, settings_.pauseMs);
    settings_.busyWaitCapSeconds = std::max(1, settings_.busyWaitCapSeconds);
}

PacingSettings HostPacer::Settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void HostPacer::Mark(const QString& host) {
    std::lock_guard lock(mutex_);
    hosts_.try_emplace(host);
}

bool HostPacer::IsPaced(const QString& host) const {
    std::lock_guard lock(mutex_);
    return hosts_.count(host) != 0;
}

bool HostPacer::TryTake(const QString& host, bool* taken) {
    std::lock_guard lock(mutex_);
    *taken = false;
    const auto it = hosts_.find(host);
    // An unpaced host always lets the request go and holds nothing.
    if (it == hosts_.end())
        return true;
    if (it->second.busy || Clock::now() < it->second.readyAt)
        return false;
    it->second.busy = true;
    *taken = true;
    return true;
}

bool HostPacer::Ready(const QString& host) const {
    std::lock_guard lock(mutex_);
    const auto it = hosts_.find(host);
    return it == hosts_.end() || (!it->second.busy && Clock::now() >= it->second.readyAt);
}

void HostPacer::Release(const QString& host) {
    std::lock_guard lock(mutex_);
    const auto it = hosts_.find(host);
    if (it == hosts_.end())
        return;
    it->second.busy = false;
    // max keeps a running Defer wait from being shortened by the ordinary pause.
    it->second.readyAt =
        std::max(it->second.readyAt, Clock::now() + std::chrono::milliseconds(settings_.pauseMs));
}

void HostPacer::Defer(const QString& host, int seconds) {
    std::lock_guard lock(mutex_);
    // At least a second: a host that asks for no wait at all is not asked again at once.
    const int wait = std::clamp(seconds, 1, settings_.busyWaitCapSeconds);
    // operator[] adds a missing host, so a deferral also starts pacing it.
    Host& entry = hosts_[host];
    entry.readyAt = std::max(entry.readyAt, Clock::now() + std::chrono::seconds(wait));
}

int HostPacer::MsUntilReady(int limitMs) const {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    int wait = limitMs;
    for (const auto& [host, entry] : hosts_) {
        if (entry.busy || entry.readyAt <= now)
            continue;
        // Rounded up, so a host ready in 300.2 ms gives 301 and the waiter never wakes early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(entry.readyAt - now).count();
        wait = static_cast<int>(std::min<long long>(wait, left));
    }
    return std::max(0, wait);
}
