#pragma once
// Text that came from someone else, made safe to show: a control byte could clear or move
// what a console or a chat line shows, or forge a line of its own, so each becomes '?'.

#include <string>

std::string printable(std::string text);
