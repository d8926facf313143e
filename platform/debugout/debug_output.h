// The debugger output channel: a message written here reaches the listener
// attached to the process, and goes nowhere while none is attached. A host and
// the modules it loads each hold their own copy of this layer and still write
// to one channel; attach the listener from the program, not from a module.
#pragma once

#include <functional>
#include <string_view>

namespace platform::debugout {

using DebugOutputListener = std::function<void(std::string_view message)>;

// One call per message, as a debugger sees it.
void OutputDebugString(std::string_view message);

// Whether a listener is attached: a caller may skip composing messages nobody reads.
bool DebugOutputListened();

// Attaches the listener (replacing any earlier one); an empty one detaches.
// Calls to the listener are serialised. Messages written before the call
// reach the earlier listener.
void SetDebugOutputListener(DebugOutputListener listener);

// Returns once every message written before the call, by this program or a
// module it loaded, has reached the listener. Messages of the program itself
// reach it at once; a module's pass through the channel's reading thread.
void FlushDebugOutput();

}  // namespace platform::debugout
