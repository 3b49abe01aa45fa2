/*
 * Checks a pool that hands out objects of one fixed size from pages it allocates as needed. The
 * tests see it from outside: by the addresses it returns, the bytes in the objects and the lines
 * it logs. The constructor takes the object size, the objects per page, the pages to make at once
 * and, optionally, a flag for a checked pool, which refuses bad releases and reports leaks when it
 * is destroyed. Tests that count leak lines therefore end the pool's scope before they read the
 * log.
 */
#include "foundation/memorymanager.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// Objects may lie in different pages, where arithmetic on the pointers themselves would be
// undefined; integers can be compared freely.
std::uintptr_t address(const void* object) { return reinterpret_cast<std::uintptr_t>(object); }

// The total is the room in all pages, not the number of objects handed out: 11 objects kept from
// two pages of 10 give "11 out of 20".
std::string leak_line(std::size_t missing, std::size_t total) {
    return "memorymanager::~memorymanager - Warning: MEMORY LEAK!  " + std::to_string(missing) + " out of " +
           std::to_string(total) + " objects not released.\n";
}

TEST(memorymanager, hands_out_each_page_in_address_order_and_grows_a_page_at_a_time) {
    // One pool setup with what it should lead to. The page count is not asked of the pool but read
    // out of the total in its leak warning.
    struct growth {
        std::size_t per_page;
        std::size_t initial_pages;
        std::size_t requests;
        std::vector<std::size_t> new_page_at;  // requests served from a page other than the last one's
        std::size_t pages_at_end;
    };
    // In the second row requests 0 to 9 fill the initial page and request 10 opens another. With
    // no initial pages the first request makes one, and with one object per page each further
    // request does.
    const growth cases[] = {
        {10, 0, 3, {}, 1},
        {10, 1, 11, {10}, 2},
        {10, 2, 21, {10, 20}, 3},
        {1, 0, 3, {1, 2}, 3},
    };
    constexpr std::size_t size = 32;
    for (const growth& c : cases) {
        SCOPED_TRACE(std::to_string(c.per_page) + " per page, " + std::to_string(c.initial_pages) + " pages");
        log_capture log;
        {
            memorymanager pool(size, c.per_page, c.initial_pages, true);
            std::vector<void*> objects;
            std::vector<std::size_t> new_page_at;
            for (std::size_t n = 0; n < c.requests; ++n) {
                objects.push_back(pool.get_new_object(size));
                ASSERT_NE(objects.back(), nullptr);
                // Within a page each object starts exactly one size after the one before, so any
                // other distance means that a new page began.
                if (n > 0 && address(objects[n]) != address(objects[n - 1]) + size)
                    new_page_at.push_back(n);
            }
            EXPECT_EQ(new_page_at, c.new_page_at);
        }
        // Nothing was released, so every request counts as missing. The pool was destroyed at the
        // end of the inner block, which puts the warning in the log by now.
        EXPECT_EQ(log.count(leak_line(c.requests, c.pages_at_end * c.per_page)), 1) << log.text();
    }
}

// After a and then c are released, c comes back first and a next. The page's fourth object has
// been free all along, yet b still comes before it once released.
TEST(memorymanager, the_last_object_released_is_the_first_handed_out) {
    memorymanager pool(24, 4, 1);
    void* a = pool.get_new_object(24);
    void* b = pool.get_new_object(24);
    void* c = pool.get_new_object(24);
    pool.release_object(a);
    pool.release_object(c);
    EXPECT_EQ(pool.get_new_object(24), c);
    EXPECT_EQ(pool.get_new_object(24), a);
    pool.release_object(b);
    EXPECT_EQ(pool.get_new_object(24), b);
}

// Sizes such as 1 and 33 are no multiple of the alignment, so the pool has to space the objects
// wider than asked.
TEST(memorymanager, objects_are_aligned_for_any_type_and_do_not_overlap) {
    for (std::size_t size : {std::size_t{1}, std::size_t{8}, std::size_t{24}, std::size_t{33}, std::size_t{100}}) {
        SCOPED_TRACE(size);
        memorymanager pool(size, 3, 1);
        std::vector<unsigned char*> objects;
        // Seven objects from pages of three need three pages, so alignment is checked on pages
        // added later too. Each object is filled with its own number, and all are filled before
        // any is compared, so an overlap would show.
        for (int n = 0; n < 7; ++n) {
            auto* object = static_cast<unsigned char*>(pool.get_new_object(size));
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(address(object) % alignof(std::max_align_t), 0u);
            std::memset(object, n, size);
            objects.push_back(object);
        }
        for (std::size_t n = 0; n < objects.size(); ++n)
            for (std::size_t byte = 0; byte < size; ++byte)
                ASSERT_EQ(objects[n][byte], n) << "object " << n << " was overwritten";
        for (unsigned char* object : objects)
            pool.release_object(object);
    }
}

// The size must match exactly: a smaller request is refused like a larger one.
TEST(memorymanager, refuses_other_sizes_and_pages_that_cannot_exist) {
    log_capture log;
    memorymanager pool(32, 10, 1);
    EXPECT_EQ(pool.get_new_object(31), nullptr);
    EXPECT_EQ(pool.get_new_object(33), nullptr);
    EXPECT_TRUE(log.contains("memorymanager::get_new_object - Error: attempting to allocate invalid sized object.  31 "
                             "bytes - only 32 bytes are supported by this memory manager.\n"));
    EXPECT_TRUE(log.contains("  33 bytes - only 32 bytes are supported"));

    // Three pools whose page size cannot be valid: no objects per page, twice the largest size_t,
    // and 64 times a thirty-second of it, which is again about twice the maximum.
    const std::size_t huge = std::numeric_limits<std::size_t>::max();
    memorymanager empty_pages(32, 0, 1);
    memorymanager oversized(huge, 2, 1);
    memorymanager too_many(64, huge / 32, 1);
    EXPECT_EQ(empty_pages.get_new_object(32), nullptr);
    EXPECT_EQ(oversized.get_new_object(huge), nullptr);
    EXPECT_EQ(too_many.get_new_object(64), nullptr);
    EXPECT_FALSE(too_many.make_new_page());
    // Three constructors try their initial page, three requests try again and make_new_page is
    // called once directly: 3 + 3 + 1 = 7.
    EXPECT_EQ(log.count("memorymanager::make_new_page() - Error: page size out of range"), 7);
}

TEST(memorymanager, checked_pool_refuses_bad_releases_and_stays_sound) {
    log_capture log;
    memorymanager pool(32, 2, 1, true);
    auto* first = static_cast<unsigned char*>(pool.get_new_object(32));
    auto* second = static_cast<unsigned char*>(pool.get_new_object(32));
    // A pattern that is not zero, so that the zeros found after the object is handed out again
    // prove that it was cleared.
    std::memset(first, 0x55, 32);
    int outside = 0;
    const std::string not_ours =
        "memorymanager::release_object - Error: attempting to release an object that is not part of this memory "
        "manager (0x";
    // Three kinds of foreign pointer: outside every page, inside an object but not at its start,
    // and at the end of the page, as second is the last of its two objects.
    pool.release_object(&outside);
    pool.release_object(first + 16);
    pool.release_object(second + 32);  // just past the page
    EXPECT_EQ(log.count(not_ours), 3);
    EXPECT_EQ(log.count(").  Object not released.\n"), 3);

    pool.release_object(first);
    EXPECT_EQ(first[8], 0xAA) << "released objects are filled";
    EXPECT_EQ(first[31], 0xAA);
    // If this release were accepted, the object would be free twice and two later requests could
    // share it.
    pool.release_object(first);
    EXPECT_EQ(log.count("memorymanager::release_object - Error: attempting to release an object that has already been "
                        "released.\n"),
              1);

    // The refused releases left the free list alone: first comes back once, then a new page.
    auto* again = static_cast<unsigned char*>(pool.get_new_object(32));
    EXPECT_EQ(again, first);
    for (int byte = 0; byte < 32; ++byte)
        ASSERT_EQ(again[byte], 0) << "handed-out objects are cleared";
    void* third = pool.get_new_object(32);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    pool.release_object(second);
    pool.release_object(third);
    pool.release_object(again);
}

// Both pools lose one object, but only the checked one may say so. It handed out two and got one
// back, so 1 of its 4 is missing.
TEST(memorymanager, only_a_checked_pool_reports_leaks) {
    log_capture log;
    {
        memorymanager checked(16, 4, 1, true);
        memorymanager plain(16, 4, 1);
        checked.get_new_object(16);
        plain.get_new_object(16);
        void* returned = checked.get_new_object(16);
        checked.release_object(returned);
    }
    EXPECT_EQ(log.count("MEMORY LEAK"), 1);
    EXPECT_EQ(log.count(leak_line(1, 4)), 1);
}

// Four threads hold up to 5 objects each, 20 together against 10 per page, so the pool may have to
// grow while others use it.
TEST(memorymanager, threads_sharing_one_pool_never_get_the_same_object) {
    constexpr int thread_count = 4;
    constexpr int rounds = 2000;
    constexpr int held = 5;
    memorymanager pool(sizeof(std::uint64_t) * 2, 10, 1, true);
    std::vector<std::thread> threads;
    std::vector<int> clashes(thread_count, 0);
    for (int t = 0; t < thread_count; ++t) {
        // The thread number is captured by value because the loop changes it. The rest is shared
        // by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < rounds; ++round) {
                std::uint64_t* objects[held];
                for (int n = 0; n < held; ++n) {
                    objects[n] = static_cast<std::uint64_t*>(pool.get_new_object(sizeof(std::uint64_t) * 2));
                    // The tag is unique: the thread in the upper half, a running number in the
                    // lower. Thread 2 in round 3 with n = 4 writes 2 and 19. If another thread got
                    // the same object, its tag would replace this one before the check.
                    objects[n][1] = static_cast<std::uint64_t>(t) << 32 | static_cast<std::uint64_t>(round * held + n);
                }
                for (int n = 0; n < held; ++n) {
                    if (objects[n][1] != (static_cast<std::uint64_t>(t) << 32 | static_cast<std::uint64_t>(round * held + n)))
                        ++clashes[t];
                    // Each thread counts in its own element of clashes, so the counting needs no
                    // lock.
                    pool.release_object(objects[n]);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(clashes, std::vector<int>(thread_count, 0));
}

} // namespace
