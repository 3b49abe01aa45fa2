/*
 * Checks how the leading part of a mission file is written, read back and refused, along with the
 * preview picture stored in it. The expected file is assembled by hand in memory, so writer and
 * reader are each compared with the same independent bytes instead of just with one another. The
 * refusal cases start from that good file and shorten it or overwrite one field, then look at both
 * the result and the logged message. Writer tests work in a temporary folder, where output gathers
 * in a ".tmp" file beside the target and takes its place on commit.
 */
#include "world/missionfile.h"

#include "graphics/bitmap.h"

#include "bytes.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>

namespace {

// Red is i % 256, green the row, blue 7, packed as 0xRRGGBB. Rows are 128 wide, so red runs over
// two rows: index 129 is pixel (1, 1) and gives 0x810107. Each channel differs, so swapped
// channels or rows show up.
std::vector<std::uint32_t> test_preview() {
    std::vector<std::uint32_t> pixels(128 * 128);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint32_t>((i % 256) << 16 | (i / 128 % 256) << 8 | 7);
    return pixels;
}

// Lengths are passed apart from the texts so that a test can choose them freely. The eight tag
// bytes come first, then name length at offset 8, description length at 12, width at 16, height at
// 20, players at 24, the texts from 28 and last three bytes per pixel in the order red, green,
// blue.
bytes front_bytes(std::int32_t nameLength, const std::string& name, std::int32_t descriptionLength,
                  const std::string& description, std::int32_t players) {
    bytes b;
    b.text("mission").i32(nameLength).i32(descriptionLength).i32(64).i32(128).i32(players);
    b.chars(name).chars(description);
    for (std::uint32_t pixel : test_preview())
        b.u8(static_cast<std::uint8_t>(pixel >> 16)).u8(static_cast<std::uint8_t>(pixel >> 8)).u8(static_cast<std::uint8_t>(pixel));
    return b;
}

// Stored lengths count the closing NUL: "Hill" takes 5 bytes and the 11 characters of the
// description take 12. The explicit sizes given to std::string keep that NUL in the string.
bytes valid_front() { return front_bytes(5, std::string("Hill", 5), 12, std::string("Two\r\nlines!", 12), 2); }

TEST(missionreader, reads_little_endian_fields_and_never_past_the_end) {
    bytes b;
    b.i32(-2).f32(1.5f).u8(9).u8(0x01).u8(0x02);
    missionreader in(b.data());
    std::int32_t i = 0;
    float f = 0;
    std::uint8_t u = 0;
    ASSERT_TRUE(in.read_int(i));
    EXPECT_EQ(i, -2);
    ASSERT_TRUE(in.read_float(f));
    EXPECT_EQ(f, 1.5f);
    ASSERT_TRUE(in.read_byte(u));
    EXPECT_EQ(u, 9);
    // Two bytes left: a 4-byte read takes nothing.
    EXPECT_FALSE(in.read_int(i));
    // The refused read must not use up the two bytes, otherwise the read_bytes that follows would
    // fail.
    EXPECT_EQ(in.remaining(), 2u);
    std::uint8_t last[2];
    ASSERT_TRUE(in.read_bytes(last, 2));
    EXPECT_EQ(last[1], 0x02);
    EXPECT_FALSE(in.read_byte(u));
    // Asking for zero bytes succeeds even at the end of the data and with no destination.
    EXPECT_TRUE(in.read_bytes(nullptr, 0));
}

TEST(missionwriter, replaces_the_target_only_on_commit) {
    temp_dir dir;
    const std::string target = dir.write("m.crp", "old");
    {
        // The inner scope makes the destructor run before the checks below it, which is what drops
        // an uncommitted file.
        missionwriter out;
        ASSERT_TRUE(out.open(target.c_str()));
        EXPECT_TRUE(out.write_int(0x04030201));
        EXPECT_EQ(read_text(target), "old");
        // Never committed: the target stays, the temporary file goes.
    }
    EXPECT_EQ(read_text(target), "old");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));

    missionwriter out;
    ASSERT_TRUE(out.open(target.c_str()));
    EXPECT_TRUE(out.write_int(0x04030201));
    EXPECT_TRUE(out.write_float(1.0f));
    EXPECT_TRUE(out.write_byte(0xAB));
    ASSERT_TRUE(out.commit());
    // A successful commit also closes the writer.
    EXPECT_FALSE(out.is_open());
    EXPECT_EQ(read_text(target), bytes().i32(0x04030201).f32(1.0f).u8(0xAB).str());
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
}

TEST(missionwriter, failures_keep_the_old_file) {
    temp_dir dir;
    log_capture log;

    missionwriter nowhere;
    // The parent folder does not exist, so the temporary file cannot be created. A writer that
    // failed to open then refuses both writing and committing.
    EXPECT_FALSE(nowhere.open(dir.file("no/such/folder/m.crp").c_str()));
    EXPECT_FALSE(nowhere.write_int(1));
    EXPECT_FALSE(nowhere.commit());

    // A write that fails (the file size limit stands in for a full disk).
    const std::string target = dir.write("m.crp", "old");
    {
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, the
        // signal lets the write call fail with an error, which is the case wanted here.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Lowering just the soft limit leaves the hard one alone, so the saved value can be
        // restored without privileges.
        small.rlim_cur = 1000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        missionwriter out;
        bool opened = out.open(target.c_str());
        std::vector<std::uint8_t> block(100000, 0x55);
        // The result is not checked because buffering may put the failure off. What counts is that
        // commit reports it.
        out.write_bytes(block.data(), block.size());
        bool committed = out.commit();
        // The limit and the signal handler belong to the whole process. They are restored before
        // the first assertion, since a failing ASSERT leaves the test at once and later tests
        // would run under the 1000-byte limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        ASSERT_TRUE(opened);
        EXPECT_FALSE(committed);
    }
    EXPECT_EQ(read_text(target), "old");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    EXPECT_TRUE(log.contains("Error: (missionwriter::commit) - failed to write mission file: "));

    // A target that cannot be replaced (a folder of that name).
    std::filesystem::create_directory(dir.file("taken.crp"));
    missionwriter out;
    // Opening succeeds because the temporary file has a name of its own; the folder gets in the
    // way when commit tries to replace the target.
    ASSERT_TRUE(out.open(dir.file("taken.crp").c_str()));
    out.write_int(7);
    EXPECT_FALSE(out.commit());
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken.crp")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("taken.crp.tmp")));
    EXPECT_TRUE(log.contains("Error: (missionwriter::commit) - failed to replace mission file: "));
}

TEST(missionfront, writer_produces_the_exact_layout) {
    temp_dir dir;
    missionfront front;
    front.name = "Hill";
    front.description = "Two\r\nlines!";
    front.width = 64;
    front.height = 128;
    front.players = 2;
    front.preview = test_preview();
    missionwriter out;
    ASSERT_TRUE(out.open(dir.file("m.crp").c_str()));
    ASSERT_TRUE(write_mission_front(out, front));
    ASSERT_TRUE(out.commit());
    // Comparing the whole file with the hand-built bytes pins field order, byte order and the NULs
    // counted in both lengths.
    EXPECT_EQ(read_text(dir.file("m.crp")), valid_front().str());

    missionfront back;
    // A named object keeps the bytes alive for as long as the reader works on them.
    const bytes file = valid_front();
    missionreader in(file.data());
    ASSERT_TRUE(read_mission_front(in, back, "test", "m.crp"));
    EXPECT_EQ(back.name, "Hill");
    EXPECT_EQ(back.description, "Two\r\nlines!");
    EXPECT_EQ(back.width, 64);
    EXPECT_EQ(back.height, 128);
    EXPECT_EQ(back.players, 2);
    EXPECT_EQ(back.preview, test_preview());
    // Nothing may be left over: the data that follows in a full mission file begins right after
    // the preview.
    EXPECT_EQ(in.remaining(), 0u);

    log_capture log;
    missionwriter refused;
    ASSERT_TRUE(refused.open(dir.file("r.crp").c_str()));
    // One pixel short, 16383 instead of 16384, is enough for a refusal. The preview is made whole
    // again before the next check so that the name is the sole reason there.
    front.preview.pop_back();
    EXPECT_FALSE(write_mission_front(refused, front));
    front.preview = test_preview();
    // With its NUL this name would take MISSION_TEXT_MAX + 1 bytes.
    front.name.assign(MISSION_TEXT_MAX, 'n');
    EXPECT_FALSE(write_mission_front(refused, front));
}

TEST(missionheader, reads_header_texts_and_preview) {
    missionheader header;
    ASSERT_TRUE(read_mission_header(valid_front().data(), "m.crp", header));
    EXPECT_STREQ(header.name, "Hill");
    EXPECT_STREQ(header.description, "Two\r\nlines!");
    EXPECT_EQ(header.width, 64);
    EXPECT_EQ(header.height, 128);
    EXPECT_EQ(header.players, 2);
    ASSERT_EQ(header.preview.size(), 128u * 128u);
    EXPECT_EQ(header.preview[129], 0x810107u); // pixel (1, 1): red 129, green 1, blue 7
}

TEST(missionheader, cuts_long_texts_to_their_fields) {
    struct text_case {
        std::string name;
        std::int32_t nameLength;
        std::string expectedName;
        std::string description;
        std::string expectedDescription;
    };
    // The header keeps at most 199 characters of the name and 499 of the description, each
    // followed by a NUL. A stored name of 251 bytes is cut to 199 characters, one of 200 bytes
    // fits exactly. The reader must still step over all 251 bytes, or the description would start
    // with leftover letters of the name.
    const std::vector<text_case> cases = {
        {std::string(250, 'a') + '\0', 251, std::string(199, 'a'), std::string(600, 'd') + '\0', std::string(499, 'd')},
        {std::string(199, 'b') + '\0', 200, std::string(199, 'b'), std::string(" ") + '\0', " "},
        {"abc", 3, "abc", std::string("x") + '\0', "x"},                   // name without its NUL
        {std::string("ab\0cd", 5), 5, "ab", std::string("") + '\0', ""}, // early NUL
    };
    for (const text_case& c : cases) {
        bytes b = front_bytes(c.nameLength, c.name, static_cast<std::int32_t>(c.description.size()), c.description, 3);
        missionheader header;
        ASSERT_TRUE(read_mission_header(b.data(), "m.crp", header)) << c.expectedName;
        // Building a string from the char array stops at the first NUL, so this also shows that a
        // cut text is terminated.
        EXPECT_EQ(std::string(header.name), c.expectedName);
        EXPECT_EQ(std::string(header.description), c.expectedDescription);
    }
}

TEST(missionheader, refuses_malformed_files) {
    const bytes good = valid_front();
    const std::size_t goodSize = good.size();
    struct bad_case {
        const char* what;
        std::function<std::vector<std::uint8_t>()> make;
        const char* message;
    };
    auto cut = [&](std::size_t size) {
        // The size is captured by value because the parameter is gone by the time the returned
        // function runs; the good bytes live until the test ends.
        return [&, size] { return std::vector<std::uint8_t>(good.data().begin(), good.data().begin() + static_cast<std::ptrdiff_t>(size)); };
    };
    // Overwrites four bytes at the offset in a copy of the good file, leaving its size and all
    // other fields as they were.
    auto with_int = [&](std::size_t offset, std::int32_t value) {
        return [&, offset, value] {
            std::vector<std::uint8_t> b = good.data();
            bytes v;
            v.i32(value);
            std::copy(v.data().begin(), v.data().end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
            return b;
        };
    };
    auto with_byte = [&](std::size_t offset, std::uint8_t value) {
        return [&, offset, value] {
            std::vector<std::uint8_t> b = good.data();
            b[offset] = value;
            return b;
        };
    };
    const char* notMission = "Error: (load_mission_header) - file: m.crp is not a mission file\n";
    const char* early = "Error: (load_mission_header) - file: m.crp ends early\n";
    const char* badName = "Error: (load_mission_header) - file: m.crp has an invalid name length";
    const char* badDescription = "Error: (load_mission_header) - file: m.crp has an invalid description length";
    const char* badPlayers = "Error: (load_mission_header) - file: m.crp has an invalid player count";
    // The expected messages also fix the order of the checks. Seven bytes cannot hold the tag,
    // while eight do and the file then ends early. A length of 65537 breaks the limit itself;
    // 65536 is allowed, but the good file has just 28 + 5 + 12 + 49152 = 49197 bytes, so it ends
    // early.
    const std::vector<bad_case> cases = {
        {"empty", cut(0), notMission},
        {"tag cut", cut(7), notMission},
        {"header missing", cut(8), early},
        {"header cut", cut(27), early},
        {"name missing", cut(28), early},
        {"name cut", cut(28 + 4), early},
        {"description cut", cut(28 + 5 + 11), early},
        {"preview missing", cut(28 + 5 + 12), early},
        {"preview cut", cut(goodSize - 1), early},
        {"eighth tag byte", with_byte(7, 'x'), notMission},
        {"first tag byte", with_byte(0, 'M'), notMission},
        {"name length 0", with_int(8, 0), badName},
        {"name length -1", with_int(8, -1), badName},
        {"name length huge", with_int(8, 0x7fffffff), badName},
        {"name length 64 KiB + 1", with_int(8, 65537), badName},
        {"name length 64 KiB, file short", with_int(8, 65536), early},
        {"description length 0", with_int(12, 0), badDescription},
        {"description length -1", with_int(12, -1), badDescription},
        {"description length huge", with_int(12, 0x7fffffff), badDescription},
        {"players 0", with_int(24, 0), badPlayers},
        {"players -1", with_int(24, -1), badPlayers},
        {"players 65", with_int(24, 65), badPlayers},
        {"players huge", with_int(24, 0x7fffffff), badPlayers},
    };
    for (const bad_case& c : cases) {
        log_capture log;
        missionheader header;
        const std::vector<std::uint8_t> b = c.make();
        EXPECT_FALSE(read_mission_header(b, "m.crp", header)) << c.what;
        EXPECT_TRUE(log.contains(c.message)) << c.what << ": " << log.text();
    }
    missionheader header;
    // 64 players is the highest count accepted, next to the refused 65 above.
    EXPECT_TRUE(read_mission_header(with_int(24, 64)(), "m.crp", header));
}

TEST(missionheader, loads_the_front_of_a_file) {
    temp_dir dir;
    log_capture log;
    bytes b = valid_front();
    // Trailing bytes must not make the load fail, though they are no valid map data.
    b.chars("mapdata and everything after it is never read");
    const std::string path = dir.write("missions/one.crp", b.str());
    missionheader header;
    ASSERT_TRUE(load_mission_header(path.c_str(), header));
    EXPECT_STREQ(header.name, "Hill");
    EXPECT_EQ(header.players, 2);

    EXPECT_FALSE(load_mission_header(dir.file("missions/none.crp").c_str(), header));
    EXPECT_TRUE(log.contains("Error: (mission::load_header) - failed to open mission file: " + dir.file("missions/none.crp")));
}

TEST(missionpreview, made_from_the_minimap_and_carried_as_pixels) {
    // A 64 x 256 map's minimap is 32 x 128: the preview has black columns beside it.
    bitmap minimap;
    ASSERT_TRUE(minimap.create(32, 128));
    minimap.clear(make_rgb(10, 200, 30));
    // Marks the last minimap pixel so that its place in the preview can be checked exactly.
    minimap.set_pixel(31, 127, make_rgb(1, 2, 3));
    bitmap preview;
    // The offset 48 is (128 - 32) / 2, which centres the minimap: its columns 0 to 31 land in
    // preview columns 48 to 79.
    ASSERT_TRUE(make_preview(preview, minimap, 48, 0));
    EXPECT_EQ(preview.get_width(), 128);
    EXPECT_EQ(preview.get_height(), 128);
    std::vector<std::uint32_t> pixels = get_preview_pixels(preview);
    ASSERT_EQ(pixels.size(), 128u * 128u);
    EXPECT_EQ(pixels[47], 0u);
    EXPECT_EQ(pixels[48], 0x0AC81Eu);
    EXPECT_EQ(pixels[127 * 128 + 79], 0x010203u);
    EXPECT_EQ(pixels[127 * 128 + 80], 0u);

    // Pixels read from a file come back unchanged.
    bitmap shown;
    ASSERT_TRUE(set_preview_pixels(shown, test_preview()));
    EXPECT_EQ(get_preview_pixels(shown), test_preview());
    // Too few pixels leave the rest black; a smaller bitmap reads black beyond its edges.
    ASSERT_TRUE(set_preview_pixels(shown, {0x123456u}));
    pixels = get_preview_pixels(shown);
    EXPECT_EQ(pixels[0], 0x123456u);
    // The earlier picture had 0x010007 here, so black proves that the old pixels were cleared.
    EXPECT_EQ(pixels[1], 0u);
    bitmap small;
    ASSERT_TRUE(small.create(2, 2));
    small.clear(make_rgb(9, 9, 9));
    pixels = get_preview_pixels(small);
    // Index 129 is pixel (1, 1), the last one inside the 2 x 2 bitmap; index 2 is pixel (2, 0),
    // just outside it.
    EXPECT_EQ(pixels[129], 0x090909u);
    EXPECT_EQ(pixels[2], 0u);
    bitmap none;
    // A bitmap that was not created still yields a full-size black picture.
    EXPECT_EQ(get_preview_pixels(none), std::vector<std::uint32_t>(128 * 128, 0u));
}

} // namespace
