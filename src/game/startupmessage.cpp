#include "game/startupmessage.h"

#include "foundation/globals.h"
#include "platform/messagebox.h"

void show_startup_error(const char* text) {
    // The server's game thread runs the same start-up steps under its own name.
    const char* caption = theGlobals.theBuildMode == buildmode::server ? "Drosk.NET" : "DROSK";
    platform::show_message_box(caption, text, platform::message_icon::error);
}
