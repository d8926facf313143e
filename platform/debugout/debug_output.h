// The debugger output channel: a message written here reaches the listener
// attached to the process, and goes nowhere while none is attached.
// Built as a shared library so a host and the modules it loads share one channel.
#pragma once

#include <functional>
#include <string_view>

using DebugOutputListener = std::function<void(std::string_view message)>;

// One call per message, as a debugger sees it.
void OutputDebugString(std::string_view message);

// Whether a listener is attached: a caller may skip composing messages nobody reads.
bool DebugOutputListened();

// Attaches the listener (replacing any earlier one); an empty one detaches.
// Calls to the listener are serialised.
void SetDebugOutputListener(DebugOutputListener listener);
