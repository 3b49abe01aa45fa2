#pragma once
// The platform's end, at the program's exit.

namespace platform {

// Ends SDL whole, once the program's windows and sound have closed and its threads have ended.
// Closing the video and audio systems one by one leaves open what SDL opened for all of them,
// such as its connection to the desktop bus (which a real display's driver makes).
void shut_down();

} // namespace platform
