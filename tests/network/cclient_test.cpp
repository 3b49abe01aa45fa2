/*
 * Checks that a client record keeps its own copy of a name, and that the global setup makes the
 * record list and the client socket only in the build modes that use them. The first test works on
 * records alone. The second runs a full create_all and destroy_all cycle for each mode in turn, so
 * every mode starts from what the one before it left behind.
 */
#include "foundation/globals.h"
#include "foundation/thingptrlist.h"
#include "network/cclient.h"
#include "network/netsock.h"
#include "network/netsocklist.h"
#include "support/working_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(cclient, names_are_the_records_own_copies) {
    cclient record;
    EXPECT_EQ(record.get_name(), nullptr);
    EXPECT_EQ(record.get_local_number(), -1);
    EXPECT_EQ(record.get_net_number(), -1);

    // From a message: exactly the bytes given, terminated.
    const std::string sent = "kaia and more";
    // The source goes on after the fourth byte, so "kaia" comes out only if the length is obeyed
    // and a terminator added.
    record.set_name(4, reinterpret_cast<const std::uint8_t*>(sent.data()));
    EXPECT_STREQ(record.get_name(), "kaia");
    record.set_name(static_cast<const char*>(nullptr));
    record.set_name(3, nullptr);
    EXPECT_STREQ(record.get_name(), "kaia") << "a null text changes nothing";
    // Length 0 with a real pointer sets an empty name, unlike the null text above, which leaves
    // "kaia" in place.
    record.set_name(0, reinterpret_cast<const std::uint8_t*>(sent.data()));
    ASSERT_NE(record.get_name(), nullptr);
    EXPECT_STREQ(record.get_name(), "");

    std::string name = "oren";
    record.set_name(name.c_str());
    record.set_net_number(5);
    record.set_local_number(2);
    // Changing the source in place would show through if the record had kept the caller's pointer.
    name[0] = 'X';
    cclient copy(record);
    cclient assigned;
    assigned = record;
    for (const cclient* made : {&copy, &assigned}) {
        EXPECT_STREQ(made->get_name(), "oren");
        // Equal text at a different address: a shared pointer would pass the text check alone.
        EXPECT_NE(made->get_name(), record.get_name());
        EXPECT_EQ(made->get_net_number(), 5);
        EXPECT_EQ(made->get_local_number(), 2);
    }
}

TEST(cclient_globals, the_client_keeps_its_records_and_socket_for_the_whole_run) {
    scoped_working_dir here;
    for (const char* folder : {"client", "server", "morvik"})
        std::filesystem::create_directories(folder);
    for (buildmode mode : {buildmode::client, buildmode::server, buildmode::editor}) {
        ASSERT_TRUE(theGlobals.create_all(mode));
        EXPECT_EQ(theGlobals.theNetPlayerAssocList != nullptr, mode == buildmode::client);
        EXPECT_EQ(theGlobals.theClientSocket != nullptr, mode != buildmode::editor);
        if (theGlobals.theClientSocket != nullptr) {
            EXPECT_FALSE(theGlobals.theClientSocket->is_connected());
            EXPECT_EQ(theGlobals.theNetsockList->find(theGlobals.theClientSocket->get_socket()),
                      theGlobals.theClientSocket);
        }
        theGlobals.destroy_all();
        EXPECT_EQ(theGlobals.theNetPlayerAssocList, nullptr);
        EXPECT_EQ(theGlobals.theClientSocket, nullptr);
    }
}

} // namespace
