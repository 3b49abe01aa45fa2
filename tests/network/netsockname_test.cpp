/*
 * Checks which port and address a netsock reports in three states: connected over the loopback,
 * listening, and holding no socket. The listener and the log capture come from the fixture.
 */
#include "socket_fixture.h"

#include "network/netsock.h"

#include <array>
#include <cstring>

namespace {

using netsock_name_test = socket_test;

std::array<unsigned char, 4> octets(std::uint32_t address_network_order) {
    std::array<unsigned char, 4> out{};
    std::memcpy(out.data(), &address_network_order, out.size());
    return out;
}

TEST_F(netsock_name_test, a_connection_on_the_loopback_knows_its_port_and_address) {
    netsock client;
    loopback_peer peer;
    ASSERT_TRUE(connect(client, peer));
    const std::uint16_t port = client.get_port();
    EXPECT_NE(port, 0);
    EXPECT_NE(port, listener.port());
    EXPECT_EQ(port, client.get_local_port());
    EXPECT_EQ(octets(client.get_address()), (std::array<unsigned char, 4>{127, 0, 0, 1}));

    netsock server;
    ASSERT_TRUE(server.start_listening(0));
    EXPECT_NE(server.get_port(), 0);
    EXPECT_EQ(server.get_address(), 0u) << "bound to every local address";
    EXPECT_FALSE(netlog.contains("get_port - Error"));
}

TEST_F(netsock_name_test, a_netsock_without_socket_logs_and_gives_zero) {
    netsock none(-1);
    EXPECT_EQ(none.get_port(), 0);
    EXPECT_EQ(none.get_address(), 0u);
    // The two calls above must leave two lines with this text between them; the handle -1 shows in
    // it as 0xFFFFFFFF.
    EXPECT_EQ(netlog.count("netsock::get_port - Error while getting address info for socket (0xFFFFFFFF).  Winsock "
                           "error code: "),
              2);
}

} // namespace
