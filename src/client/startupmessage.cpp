/*
 * Shows the given text in a fixed-title error message box.
 */
#include "client/startupmessage.h"

#include "platform/messagebox.h"

void show_startup_error(const char* text) { platform::show_message_box("DROSK", text, platform::message_icon::error); }
