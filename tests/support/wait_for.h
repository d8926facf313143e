// Waiting in tests for an event that has no signal of its own: the condition
// is asked again every few milliseconds until it holds or the limit passes.
#pragma once

#include <chrono>
#include <functional>

// Whether `condition` came to hold within `limit` (asked once more at the end).
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);
