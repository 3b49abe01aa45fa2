#include "foundation/logger.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// Drops the "HH:MM:SS  " stamps so the text can be compared.
std::string without_stamps(const std::string& text) {
    return std::regex_replace(text, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}  "), "<t>");
}

TEST(logger, writes_stamped_entries_verbatim_without_adding_line_breaks) {
    temp_dir dir;
    std::string path = dir.file("log.txt");
    {
        logger log(path.c_str());
        log.write("settings::load - failed to open file '%s'\n", "a.ini");
        log.write("no line break");
        log.write("%s\n", "chat 100% sure");
        // The entry is on disk before the logger goes.
        EXPECT_EQ(without_stamps(read_text(path)),
                  "<t>settings::load - failed to open file 'a.ini'\n<t>no line break<t>chat 100% sure\n");
    }
    std::string raw = read_text(path);
    EXPECT_TRUE(std::regex_search(raw, std::regex("^[0-9]{2}:[0-9]{2}:[0-9]{2}  settings")));
}

// A message that starts with line breaks (a blank line before it) keeps them, and its stamp
// starts its own line: no stamp is left alone on a line, and a message of line breaks alone
// gets none.
TEST(logger, line_breaks_that_start_a_message_go_before_its_stamp) {
    temp_dir dir;
    std::string path = dir.file("log.txt");
    logger log(path.c_str());
    log.write("\nEntering main message loop...\n\n");
    log.write("no line break");
    log.write("\n\n%s\n", "Out of main message loop.");
    log.write("\n");
    log.write("last\n");
    EXPECT_EQ(without_stamps(read_text(path)),
              "\n<t>Entering main message loop...\n\n<t>no line break\n\n<t>Out of main message loop.\n\n<t>last\n");
}

TEST(logger, cuts_long_messages_to_1023_characters) {
    temp_dir dir;
    std::string path = dir.file("log.txt");
    logger log(path.c_str());
    log.write("%s", std::string(2000, 'x').c_str());
    EXPECT_EQ(without_stamps(read_text(path)), "<t>" + std::string(1023, 'x'));
}

TEST(logger, reopening_closes_the_old_file_and_truncates_the_new_one) {
    temp_dir dir;
    std::string first = dir.file("first.txt");
    std::string second = dir.write("second.txt", "old contents\n");
    logger log(first.c_str());
    log.write("one\n");
    ASSERT_TRUE(log.open(second.c_str()));
    log.write("two\n");
    EXPECT_EQ(without_stamps(read_text(first)), "<t>one\n");
    EXPECT_EQ(without_stamps(read_text(second)), "<t>two\n");
}

TEST(logger, open_fails_in_a_missing_folder_and_later_writes_go_nowhere) {
    temp_dir dir;
    logger log;
    EXPECT_FALSE(log.open(dir.file("missing/log.txt").c_str()));
    EXPECT_FALSE(log.is_open());
    log.write("lost\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

TEST(logger, silent_logger_reports_success_and_creates_nothing) {
    temp_dir dir;
    std::string path = dir.file("log.txt");
    logger log(path.c_str(), true);
    EXPECT_TRUE(log.open(path.c_str()));
    EXPECT_TRUE(log.open_console());
    log.write("nothing\n");
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
