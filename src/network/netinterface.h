#pragma once
// What the client's network handler tells the interface: the last net event, the mission to
// load, why the server kicked the player and the chat lines. The interface is a higher layer;
// its gameinterface implements this and installs how to find the one shown when it is made.

#include <cstdint>
#include <string>

class netinterface {
public:
    virtual ~netinterface() = default;

    virtual void set_net_event(std::uint16_t id) = 0;
    virtual void set_mission_file(const char* name) = 0;
    virtual void set_kick_reason(std::string reason) = 0;
    virtual void add_chat_line(std::uint32_t length, const std::uint8_t* text) = 0;
};

// The interface shown (the globals' interface), as the interface layer finds it; null when
// none is, or when no interface was ever made.
netinterface* net_interface();
void set_net_interface_finder(netinterface* (*finder)());
