#include "interface/gameinterface.h"

// Scrolling, selection and orders are the input processor's; until it acts on the event,
// a frame's input changes nothing in the game.
void gameinterface::process_input(int /*elapsed_ms*/, const input_event& /*event*/) {}
