/*
 * Closes every SDL subsystem still open, whatever its initialisation count.
 */
#include "platform/shutdown.h"

#include <SDL.h>

namespace platform {

void shut_down() { SDL_Quit(); }

} // namespace platform
