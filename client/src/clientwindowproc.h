#pragma once
// The procedure of the client's main window: typed characters go to the interface, the
// window's minimising is tracked, socket events go to the network layer, and destroying the
// window ends the program's message loop.

#include "platform/window.h"

#include <cstdint>

std::intptr_t client_window_procedure(platform::window& target, const platform::window_message& message);
