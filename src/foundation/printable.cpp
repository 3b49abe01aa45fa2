/*
 * Works on its own copy of the text, whose length stays the same.
 */
#include "foundation/printable.h"

std::string printable(std::string text) {
    for (char& c : text) {
        // As a signed char, a byte from 0x80 up would compare below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return text;
}
