#pragma once

#include <functional>

// Waits a test may use. Each ends at its time limit, so a fault shows as a failed check, never
// as a hung test; each looks at its condition again and again, so a busy machine only makes
// it look more often, never pass without the condition.

// Looks at `done` every few milliseconds until it holds; false when `timeoutMs` passed first.
// For a thread without events to serve (or another thread's work).
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// The same, serving this thread's Qt events meanwhile (timers, sockets, queued calls, deferred
// deletes), in short slices of a real event loop rather than a spin.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Serves events for `ms` milliseconds. Only for what has nothing to wait for, such as giving
// a helper process time to let go of files before its home is removed; a check that follows
// it is no better than a guess.
void PumpFor(int ms);
