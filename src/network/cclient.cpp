/*
 * Copies and names lobby records; assignment passes the name through the NUL-terminated set_name,
 * while the other overload takes a counted length because names in messages have no NUL.
 */
#include "network/cclient.h"

cclient& cclient::operator=(const cclient& other) {
    if (this == &other)
        return *this;
    m_localNumber = other.m_localNumber;
    m_netNumber = other.m_netNumber;
    set_name(other.get_name());
    return *this;
}

void cclient::set_name(const char* text) {
    if (text == nullptr)
        return;
    m_name = text;
    m_hasName = true;
}

void cclient::set_name(std::uint32_t length, const std::uint8_t* text) {
    if (text == nullptr)
        return;
    m_name.assign(reinterpret_cast<const char*>(text), length);
    m_hasName = true;
}
