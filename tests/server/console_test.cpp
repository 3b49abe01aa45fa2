// The console's reading of a line: the command word, its parameter and the texts of the
// commands that need no game, run in this process.

#include "console.h"

#include "platform/window.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class console_lines : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so logging or a stopped console in one test
    // cannot reach the next. The checks are EXPECT because ASSERT returns from its function, which
    // a constructor does not allow.
    console_lines() {
        EXPECT_TRUE(host.create_hidden("host", nullptr));
        EXPECT_TRUE(operator_console.initialize(&host));
    }

    // What the console prints for the line.
    std::string printed(const std::string& line) {
        ::testing::internal::CaptureStdout();
        // parse must return true for every line sent through here, even an empty, unknown or
        // refused one: the refusal shows only in the captured text.
        EXPECT_TRUE(operator_console.parse(line.c_str()));
        return ::testing::internal::GetCapturedStdout();
    }

    // Declared before the console that is given its address, so it is built first and destroyed
    // last.
    platform::window host;
    console operator_console;
};

TEST_F(console_lines, lines_run_the_command_of_their_first_word) {
    // Meant to be longer than the console's field for a word, to show where the word is cut.
    const std::string long_word(300, 'x');
    struct linecase {
        std::string line;
        std::string printed;
    };
    // A line that is empty, only a line ending, or begins with a space has no command word and
    // prints nothing. Otherwise the word is matched whole and in lower case: HELP runs help, but
    // helpme is unknown, and Status-Report is echoed as status-report with its hyphen kept.
    const linecase cases[] = {
        {"", ""},
        {"\r\n", ""},
        {" help", ""},
        {"HELP\r\n", "\nUsage:\thelp -<command> to get a description of how to use a command."
                     "\nType list for a complete list of available commands."},
        {"help   -LOG", "\nUsage:\tlog [-y/-n] <filename> [-a] [-d] [-t]\n\t<filename>:\tName of the log file to create."
                        "\n\tUse double quotes (\"\") to enter filenames with spacing."
                        "\n\t-y/-n:\tSpecifying -y will log messages, -n will not log messages."
                        "\n\t-a:\tAppend to a previous logfile if it exists.\n\t-d:\tLog date of messages."
                        "\n\t-t:\tLog time of messages.\n\nExample: log -y log.txt -a -d -t"},
        {"help -kick now", "\nUsage:\tkick (<playername> | \"<playername\") or <playerid> and/or <message>"
                           "\nDisconnects a player from the server."},
        {"help -start", "\nUsage:\tstart\nStarts the game once a map is set and every player is ready."},
        {"help -fly", "Invalid parameter: fly"},
        {"help start", "\nInvalid parameter specified."},
        {"helpme", "\nUnrecognized command: helpme"},
        {"Status-Report now", "\nUnrecognized command: status-report"},
        // The word is cut to its field, and the rest of it is not read as a command.
        {long_word, "\nUnrecognized command: " + long_word.substr(0, console::field_size)},
        {"log -x", "\nInvalid parameter specified."},
        {"log y", "\nInvalid parameter specified."},
        {"log -", "\nInvalid parameter specified."},
        {"log -y", "\nInvalid parameter specified."},
        {"log -y \"open name", "\nError: You need to close the quotes around your filename argument."},
        {"log -y file.txt -z", "\nInvalid parameter specified."},
        {"log", "\nLogging is currently off."},
    };
    // One console reads all the lines in turn, so the last one, a bare log, also shows that
    // logging is still off after the refused commands before it.
    for (const linecase& tried : cases) {
        SCOPED_TRACE(tried.line);
        EXPECT_EQ(printed(tried.line), tried.printed);
    }
    // None of the refused log commands turned logging on or opened a file.
    EXPECT_FALSE(operator_console.is_logging());
    EXPECT_FALSE(operator_console.is_log_open());
    // Unlike an empty line, which parse accepts, a null one makes it return false.
    EXPECT_FALSE(operator_console.parse(nullptr));
}

TEST_F(console_lines, quit_and_exit_close_the_console) {
    // The second line has capitals and a line ending, so both are covered for a command that
    // changes state as well.
    for (const char* line : {"quit", "EXIT\r\n"}) {
        SCOPED_TRACE(line);
        // The previous pass stopped the console, so it is initialized again; otherwise the check
        // after EXIT would hold whatever EXIT did.
        ASSERT_TRUE(operator_console.initialize(&host));
        EXPECT_EQ(printed(line), "");
        // parse still returns true for the line that quits, so the stop has to be read from here.
        EXPECT_FALSE(operator_console.is_running());
    }
}

TEST_F(console_lines, a_console_needs_its_host_window) {
    console without;
    EXPECT_FALSE(without.initialize(nullptr));
    EXPECT_FALSE(without.is_running());
}

} // namespace
