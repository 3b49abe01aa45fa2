/*
 * Exercises a linked list of pointers together with the position objects that walk and edit it. A
 * position on an element keeps that element's node alive after its removal from the list, and much
 * of what is tested here follows from that: what such a position reads, where it steps next and
 * when the node is finally freed. The tests compare the list's contents with expected values and
 * count live elements to catch leaks and early deletion. Nodes come from a global pool, which has
 * to be installed before a list gets its first element and stay until the nodes are gone. The
 * final test runs all this from several threads.
 */
#include "foundation/thingptrlist.h"

#include "foundation/globals.h"
#include "foundation/memorymanager.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// An element that counts its live instances, to see when owned copies are made and deleted.
struct counted {
    // Atomic because the threaded test creates and deletes elements on several threads at once.
    static inline std::atomic<int> alive{0};
    int value;
    explicit counted(int v) : value(v) { ++alive; }
    counted(const counted& other) : value(other.value) { ++alive; }
    // Assignment changes the value of an existing instance, so the count stays as it is.
    counted& operator=(const counted&) = default;
    ~counted() { --alive; }
};

using list_type = thingptrlist<counted>;
using position_type = nodeptr<counted>;

// Every test gets its own checked node pool; one still holding nodes at the end is a leak.
class thingptrlist_test : public ::testing::Test {
protected:
    void SetUp() override {
        counted::alive = 0;
        theGlobals.theNodePool = new memorymanager(genericnode_size, 10, 2, true);
    }
    void TearDown() override {
        // The pool is deleted before the log is checked, because it reports nodes still in use at
        // that point. The lists and positions of the test body are already destroyed by then.
        delete theGlobals.theNodePool;
        theGlobals.theNodePool = nullptr;
        EXPECT_EQ(captured.count("memorymanager"), 0) << captured.text();
        EXPECT_EQ(counted::alive, 0);
    }

    log_capture captured;
};

// Appends owned copies of values.
void fill(list_type& list, const std::vector<int>& values) {
    position_type end;
    // The last element plus one step is the position past the end, where adding appends. On an
    // empty list get_last already gives the end and the step does nothing.
    list.get_last(end);
    list.increment(end);
    for (int value : values) {
        // The temporary dies at the end of this statement, so only the list's copy stays in the
        // count. Adding leaves the position on the new element, hence the step that follows.
        ASSERT_TRUE(list.add_copy(end, counted(value)));
        list.increment(end);
    }
}

std::vector<int> values_of(list_type& list) {
    std::vector<int> values;
    position_type at;
    list.get_first(at);
    // get returns null past the end, which ends the loop and makes an empty list give an empty
    // vector.
    while (counted* thing = list.get(at)) {
        values.push_back(thing->value);
        list.increment(at);
    }
    return values;
}

// The value at a position, or nothing past the end.
std::optional<int> value_at(list_type& list, const position_type& at) {
    counted* thing = list.get(at);
    return thing != nullptr ? std::optional<int>(thing->value) : std::nullopt;
}

// Puts a position on element index (past the end when index is the size).
void move_to(list_type& list, position_type& at, int index) {
    // The index counts elements still in the list. Steps beyond the end have no effect.
    list.get_first(at);
    for (int step = 0; step < index; ++step)
        list.increment(at);
}

TEST_F(thingptrlist_test, insertion_goes_before_the_position_and_leaves_the_position_on_the_new_element) {
    struct insertion {
        std::vector<int> before;
        int at;  // index of the position; the size means past the end
        std::vector<int> after;
    };
    // The element 9 takes the index the position had and pushes the rest back: at index 1 of 1, 2,
    // 3 the result is 1, 9, 2, 3. Only the position past the end appends.
    const insertion cases[] = {
        {{}, 0, {9}},
        {{1, 2, 3}, 0, {9, 1, 2, 3}},
        {{1, 2, 3}, 1, {1, 9, 2, 3}},
        {{1, 2, 3}, 2, {1, 2, 9, 3}},
        {{1, 2, 3}, 3, {1, 2, 3, 9}},
    };
    for (const insertion& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.before) + " at " + std::to_string(c.at));
        list_type list;
        fill(list, c.before);
        position_type at;
        move_to(list, at, c.at);
        ASSERT_TRUE(list.add_copy(at, counted(9)));
        EXPECT_EQ(values_of(list), c.after);
        EXPECT_EQ(value_at(list, at), 9);
        EXPECT_EQ(list.count(), static_cast<int>(c.after.size()));
        // The links both ways agree with the order.
        position_type back;
        list.get_last(back);
        std::vector<int> reversed;
        // Reads before each step, since decrement returns false on the first element and stays
        // there. The list must not be empty, and the insertion above guarantees that.
        do
            reversed.insert(reversed.begin(), list.get(back)->value);
        while (list.decrement(back));
        EXPECT_EQ(reversed, c.after);
    }
}

TEST_F(thingptrlist_test, a_second_position_on_a_removed_element_reads_it_and_steps_off_it) {
    struct after_removal {
        const char* what;
        int shared;  // index of the element both positions stand on
        std::function<bool(list_type&, position_type&)> operation;
        bool result;
        std::vector<int> contents;
        std::optional<int> second_on;  // where the second position ends up
        bool warns;
    };
    // Wrapped to one signature so that the table can name the operation applied to the second
    // position.
    auto get = [](list_type& l, position_type& p) { return l.get(p) != nullptr; };
    auto increment = [](list_type& l, position_type& p) { return l.increment(p); };
    auto decrement = [](list_type& l, position_type& p) { return l.decrement(p); };
    auto remove = [](list_type& l, position_type& p) { return l.remove(p); };
    auto add = [](list_type& l, position_type& p) { return l.add_copy(p, counted(9)); };
    const std::optional<int> end;
    // Take 1, 2, 3 with both positions on 2, which the first then removes. The second still reads
    // 2. Incrementing takes it to 3 with a warning, decrementing takes it to 1, and adding puts 9
    // where 2 stood. At the first element a decrement has nowhere to go, so it returns false and
    // the position goes on reading the removed 1.
    const after_removal cases[] = {
        {"get", 1, get, true, {1, 3}, 2, false},
        {"increment", 1, increment, true, {1, 3}, 3, true},
        {"increment from the last", 2, increment, true, {1, 2}, end, true},
        // Removing again only moves on: the next element was never the caller's to remove.
        {"remove", 1, remove, true, {1, 3}, 3, false},
        {"remove at the first", 0, remove, true, {2, 3}, 2, false},
        {"remove at the last", 2, remove, true, {1, 2}, end, false},
        {"decrement", 1, decrement, true, {1, 3}, 1, false},
        {"decrement at the first", 0, decrement, false, {2, 3}, 1, false},
        {"add", 1, add, true, {1, 9, 3}, 9, false},
        {"add at the last", 2, add, true, {1, 2, 9}, 9, false},
    };
    for (const after_removal& c : cases) {
        SCOPED_TRACE(c.what);
        log_capture log;
        {
            // The inner scope ends the list and both positions before the live count is checked
            // for zero.
            list_type list;
            fill(list, {1, 2, 3});
            position_type first;
            position_type second;
            move_to(list, first, c.shared);
            second = first;
            EXPECT_TRUE(first == second);
            ASSERT_TRUE(list.remove(first));
            // Removal moves the position used for it on to the next element, while the other stays
            // on the removed one, so they no longer match.
            EXPECT_FALSE(first == second);
            EXPECT_EQ(counted::alive, 3) << "the removed element lives while a position is on it";
            EXPECT_EQ(c.operation(list, second), c.result);
            EXPECT_EQ(values_of(list), c.contents);
            EXPECT_EQ(value_at(list, second), c.second_on);
        }
        EXPECT_EQ(counted::alive, 0);
        // Only stepping forward from a removed element is reported; removing, adding or stepping
        // back from it is quiet.
        EXPECT_EQ(log.count("thingptrlist::increment - Warning: invalid node problem.\n"), c.warns ? 1 : 0);
    }
}

TEST_F(thingptrlist_test, removing_during_a_walk_visits_every_element_once) {
    struct walk {
        std::function<bool(int)> removes;
        std::vector<int> left;
    };
    const walk cases[] = {
        {[](int) { return true; }, {}},
        {[](int v) { return v % 2 == 1; }, {2, 4}},
        {[](int v) { return v >= 4; }, {1, 2, 3}},
        {[](int) { return false; }, {1, 2, 3, 4, 5}},
    };
    for (const walk& c : cases) {
        list_type list;
        fill(list, {1, 2, 3, 4, 5});
        std::vector<int> visited;
        position_type at;
        list.get_first(at);
        while (counted* thing = list.get(at)) {
            visited.push_back(thing->value);
            // Remove already moves the position to the next element, so the walk must either
            // remove or increment. Doing both after removing 1 would land on 3 and miss 2.
            if (c.removes(thing->value))
                ASSERT_TRUE(list.remove(at));
            else
                ASSERT_TRUE(list.increment(at));
        }
        EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(values_of(list), c.left);
        EXPECT_EQ(counted::alive, static_cast<int>(c.left.size()));
    }
}

TEST_F(thingptrlist_test, for_each_visits_the_elements_still_in_the_list_in_order_and_stops_on_false) {
    list_type list;
    fill(list, {1, 2, 3, 4, 5});
    // A position left on a removed element keeps its node linked: the walk must skip it.
    position_type on_removed;
    move_to(list, on_removed, 1);
    position_type remover = on_removed;
    ASSERT_TRUE(list.remove(remover));
    std::vector<int> every;
    // A body without a result visits everything, whereas one that returns bool ends the walk with
    // false. The element that gives false has been visited by then, which is why 4 is still in the
    // second result.
    list.for_each([&every](const counted& thing) { every.push_back(thing.value); });
    EXPECT_EQ(every, (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(every, values_of(list));
    std::vector<int> until_four;
    list.for_each([&until_four](counted& thing) {
        until_four.push_back(thing.value);
        return thing.value != 4;
    });
    EXPECT_EQ(until_four, (std::vector<int>{1, 3, 4}));
    list_type empty;
    int visits = 0;
    empty.for_each([&visits](const counted&) { ++visits; });
    EXPECT_EQ(visits, 0);
}

// A body that changes the list (through positions of its own) must see what a per-element
// walk would: removed elements skipped, appended ones visited, and the element it stands on
// alive until the walk moves off it.
TEST_F(thingptrlist_test, a_locked_walk_sees_the_changes_its_body_makes_as_a_per_element_walk_does) {
    struct walk {
        const char* name;
        std::function<void(list_type&, int)> change;
        std::vector<int> visited;
        std::vector<int> left;
    };
    const auto remove_index = [](list_type& list, int index) {
        position_type at;
        move_to(list, at, index);
        ASSERT_TRUE(list.remove(at));
    };
    // The list is 1, 2, 3, 4. Removing index 2 while standing on 2 takes out 3 before the walk
    // gets there. Clearing at 1 leaves nothing to move on to. Appending 5 while standing on 4
    // extends the walk by one, and only once, as the value 4 is met a single time.
    const walk cases[] = {
        {"reads only", [](list_type&, int) {}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"removes the current element",
         [&](list_type& list, int v) {
             if (v == 2)
                 remove_index(list, 1);
         },
         {1, 2, 3, 4},
         {1, 3, 4}},
        {"removes the next element",
         [&](list_type& list, int v) {
             if (v == 2)
                 remove_index(list, 2);
         },
         {1, 2, 4},
         {1, 2, 4}},
        {"removes every element at the first",
         [](list_type& list, int v) {
             if (v == 1)
                 list.clear();
         },
         {1},
         {}},
        {"appends once", [](list_type& list, int v) {
             if (v == 4)
                 fill(list, {5});
         },
         {1, 2, 3, 4, 5},
         {1, 2, 3, 4, 5}},
    };
    for (const walk& c : cases) {
        SCOPED_TRACE(c.name);
        list_type list;
        fill(list, {1, 2, 3, 4});
        std::vector<int> visited;
        // The range must read the list's links at each step, not a snapshot taken at the start, or
        // the appended 5 would be missed and the removed 3 visited.
        for (counted& thing : list.locked()) {
            visited.push_back(thing.value);
            c.change(list, thing.value);
            // Still readable: the walk holds its node.
            EXPECT_EQ(visited.back(), thing.value);
        }
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(values_of(list), c.left);
        EXPECT_EQ(counted::alive, static_cast<int>(c.left.size()));
    }
    list_type list;
    fill(list, {1, 2, 3});
    for (counted& thing : list.locked()) {
        if (thing.value == 2) {
            position_type at;
            move_to(list, at, 1);
            ASSERT_TRUE(list.remove(at));
            break;
        }
    }
    // Leaving the walk early let go of the removed element.
    EXPECT_EQ(counted::alive, 2);
    // Moving off an element removed by the loop body is normal here and must not give the warning
    // that increment gives for it.
    EXPECT_EQ(captured.count("invalid node"), 0);
}

TEST_F(thingptrlist_test, the_version_changes_with_every_addition_and_removal_and_no_two_lists_share_one) {
    list_type list;
    list_type other;
    EXPECT_NE(list.get_version(), other.get_version());
    std::vector<std::uint64_t> seen{list.get_version(), other.get_version()};
    // Compares with every value seen so far, not just the last, because a version that returned to
    // an old value would make a changed list look unchanged.
    auto changed = [&](const char* step) {
        const std::uint64_t now = list.get_version();
        for (std::uint64_t before : seen)
            EXPECT_NE(now, before) << step;
        seen.push_back(now);
    };
    fill(list, {1});
    changed("add");
    position_type at;
    list.get_first(at);
    // The new 0 goes in front of 1 and the position now stands on it, so the removal further down
    // takes out the 0.
    ASSERT_TRUE(list.add_copy(at, counted(0)));
    changed("insert at the front");
    const std::uint64_t before_walk = list.get_version();
    (void)values_of(list);
    list.for_each([](const counted&) {});
    EXPECT_EQ(list.get_version(), before_walk) << "a walk changes nothing";
    ASSERT_TRUE(list.remove(at));
    changed("remove");
    list.clear();
    changed("clear");
    // A list made later never takes an earlier list's value.
    list_type later;
    // This also covers the value that the still existing second list holds.
    for (std::uint64_t before : seen)
        EXPECT_NE(later.get_version(), before);
}

TEST_F(thingptrlist_test, ends_of_the_list) {
    list_type list;
    position_type at;
    list.get_first(at);
    EXPECT_TRUE(at.is_end());
    EXPECT_EQ(list.get(at), nullptr);
    // With no elements the end has no neighbour on either side, so both steps return false.
    EXPECT_FALSE(list.increment(at));
    EXPECT_FALSE(list.decrement(at));

    fill(list, {1, 2, 3});
    list.get_first(at);
    EXPECT_FALSE(list.decrement(at));
    EXPECT_EQ(value_at(list, at), 1);
    list.get_last(at);
    // The step from the last element to the end counts as a move and returns true; only the next
    // one, from the end, returns false. Going back from the end reaches the last element again.
    EXPECT_TRUE(list.increment(at));
    EXPECT_TRUE(at.is_end());
    EXPECT_FALSE(list.increment(at));
    EXPECT_TRUE(list.decrement(at));
    EXPECT_EQ(value_at(list, at), 3);

    // A position past the end of an empty list appends to it once it has elements.
    list_type other;
    position_type end;
    // Taken while the list is empty, so it stands at the end. It must stay the end when elements
    // arrive, and the 2 therefore goes behind the 1.
    other.get_first(end);
    fill(other, {1});
    EXPECT_TRUE(other.add_copy(end, counted(2)));
    EXPECT_EQ(values_of(other), (std::vector<int>{1, 2}));

    // Removing the only element empties the list.
    list_type single;
    fill(single, {7});
    single.get_first(at);
    EXPECT_TRUE(single.remove(at));
    EXPECT_TRUE(at.is_end());
    // Removing at the end returns true although there is nothing to remove, so the result alone
    // does not prove that an element was taken out.
    EXPECT_TRUE(single.remove(at));
    single.get_first(at);
    EXPECT_TRUE(at.is_end());
    EXPECT_EQ(single.get(at), nullptr);
    EXPECT_EQ(single.count(), 0);
}

TEST_F(thingptrlist_test, positions_of_another_list_change_nothing_and_are_reported) {
    struct misuse {
        std::function<bool(list_type&, position_type&)> operation;
        const char* message;
    };
    const misuse cases[] = {
        {[](list_type& l, position_type& p) { return l.add(p, nullptr); },
         "thingptrlist::add - Error: attempting to work with incorrect list or nodeptr.\n"},
        {[](list_type& l, position_type& p) { return l.add_copy(p, counted(9)); },
         "thingptrlist::add - Error: attempting to work with incorrect list or nodeptr.\n"},
        {[](list_type& l, position_type& p) { return l.add_new(p, 9); },
         "thingptrlist::add - Error: attempting to work with incorrect list or nodeptr.\n"},
        {[](list_type& l, position_type& p) {
             // Here the caller has already built a node that owns its element, so a refusal has to
             // free both.
             return l.insert_node(p, genericnode<counted>::create(new counted(9), true));
         },
         "thingptrlist::add - Error: attempting to work with incorrect list or nodeptr.\n"},
        {[](list_type& l, position_type& p) { return l.remove(p); },
         "thingptrlist::remove - Error: attempting to work with incorrect list or nodeptr.\n"},
        {[](list_type& l, position_type& p) { return l.increment(p); },
         "thingptrlist::increment - Error: attempting to work with incorrect list or nodeptr.\n"},
        {[](list_type& l, position_type& p) { return l.decrement(p); },
         "thingptrlist::decrement - Error: attempting to work with incorrect list or nodeptr.\n"},
        {[](list_type& l, position_type& p) { return l.get(p) != nullptr; },
         "thingptrlist::get - Error: attempting to work with incorrect list or nodeptr.\n"},
    };
    for (const misuse& c : cases) {
        SCOPED_TRACE(c.message);
        list_type mine;
        list_type other;
        fill(mine, {1, 2});
        fill(other, {5, 6});
        position_type foreign;
        other.get_first(foreign);
        // Never placed on a list. It must be refused like a position of another list, which makes
        // two messages for each operation.
        position_type unplaced;
        log_capture log;
        EXPECT_FALSE(c.operation(mine, foreign));
        EXPECT_FALSE(c.operation(mine, unplaced));
        EXPECT_EQ(log.count(c.message), 2);
        EXPECT_EQ(values_of(mine), (std::vector<int>{1, 2}));
        EXPECT_EQ(values_of(other), (std::vector<int>{5, 6}));
        EXPECT_EQ(value_at(other, foreign), 5);
        // Two lists of two elements each make four; the refused 9 must not be counted.
        EXPECT_EQ(counted::alive, 4) << "a refused element is neither kept nor leaked";
    }
}

TEST_F(thingptrlist_test, positions_without_a_list_are_reported) {
    list_type list;
    fill(list, {1});
    position_type unplaced;
    position_type at;
    list.get_first(at);
    // Pointing a placed position at null simply moves it to the end of its list. The same call on
    // an unplaced one is what gives the message counted below.
    at.point_to(nullptr);
    EXPECT_TRUE(at.is_end());

    unplaced.point_to(nullptr);
    // Assigning from an unplaced position is reported and leaves the target with nothing to read.
    // The copy constructor accepts the same source without a message, so the count stays at one.
    at = unplaced;
    EXPECT_EQ(value_at(list, at), std::nullopt);
    position_type copy(unplaced);
    EXPECT_TRUE(copy.is_end());
    EXPECT_EQ(captured.count("nodeptr::point_to - Error: NULL associated list.\n"), 1);
    EXPECT_EQ(captured.count("nodeptr::operator = - Error: NULL associated list.\n"), 1);
}

TEST_F(thingptrlist_test, a_position_handed_to_another_list_moves_there_and_lets_go_of_its_node) {
    list_type first;
    list_type second;
    fill(first, {1, 2});
    fill(second, {5});
    position_type remover;
    first.get_first(remover);
    // A second position on the 1, which keeps that element alive when the other removes it: 1, 2
    // and 5 make three.
    position_type pinning = remover;
    first.remove(remover);
    EXPECT_EQ(counted::alive, 3);
    // Moving to the other list gives up the hold on the removed 1, which is freed at once, so 2
    // and 5 are left.
    second.get_first(pinning);
    EXPECT_EQ(counted::alive, 2);
    EXPECT_EQ(value_at(second, pinning), 5);
    log_capture log;
    EXPECT_EQ(first.get(pinning), nullptr);
    EXPECT_EQ(log.count("thingptrlist::get - Error: attempting to work with incorrect list or nodeptr.\n"), 1);
}

TEST_F(thingptrlist_test, count_includes_only_elements_still_in_the_list) {
    list_type list;
    fill(list, {1, 2, 3, 4});
    position_type pins[2];
    position_type at;
    // The pins stand on 2 and 3 and keep both alive after their removal, so the number of live
    // elements stays at four while count() drops to two.
    move_to(list, pins[0], 1);
    move_to(list, pins[1], 2);
    move_to(list, at, 1);
    list.remove(at);
    // The first removal has moved the position from 2 to 3, so the repeated call takes out the
    // next element.
    list.remove(at);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(counted::alive, 4);
    EXPECT_EQ(values_of(list), (std::vector<int>{1, 4}));
}

TEST_F(thingptrlist_test, owned_copies_live_until_removed_and_no_position_holds_them) {
    counted source(1);
    list_type list;
    position_type front;
    list.get_first(front);
    ASSERT_TRUE(list.add_copy(front, source));
    // Changing the source after the copy was made shows that the list holds an object of its own,
    // which still reads 1.
    source.value = 100;
    list.get_first(front);
    ASSERT_TRUE(list.add_copy(front, counted(2)));
    // The position stands on the 2 just added, so the 3 goes in front of it.
    ASSERT_TRUE(list.add_new(front, 3));
    EXPECT_EQ(values_of(list), (std::vector<int>{3, 2, 1})) << "added at the front: newest first";
    EXPECT_EQ(counted::alive, 4);

    // Lets go of the 3, so that the clear below leaves just the one copy held by the pin.
    front.release();
    position_type pin;
    move_to(list, pin, 2);
    counted* pinned = list.get(pin);
    list.clear();
    EXPECT_EQ(counted::alive, 2) << "the pinned copy and the source remain";
    EXPECT_EQ(list.get(pin), pinned);
    EXPECT_EQ(pinned->value, 1);
    pin.release();
    EXPECT_TRUE(pin.is_end());
    EXPECT_EQ(counted::alive, 1);

    // Plainly added things belong to the caller.
    list.get_first(front);
    // The source is a local variable. If the list took ownership here, clear would delete an
    // object that was never allocated with new.
    ASSERT_TRUE(list.add(front, &source));
    list.clear();
    EXPECT_EQ(source.value, 100);
}

TEST_F(thingptrlist_test, a_copied_list_refers_to_the_same_things_without_owning_them) {
    list_type source;
    fill(source, {1, 2, 3});
    {
        // The inner scope destroys the copy before the live count is checked: the three elements
        // must outlive it, as they belong to the source list.
        list_type copy(source);
        EXPECT_EQ(values_of(copy), (std::vector<int>{1, 2, 3}));
        position_type a;
        position_type b;
        source.get_first(a);
        copy.get_first(b);
        // Equal pointers show that the elements themselves were not duplicated.
        EXPECT_EQ(source.get(a), copy.get(b));
        copy.remove(b);
        EXPECT_EQ(values_of(source), (std::vector<int>{1, 2, 3}));
    }
    EXPECT_EQ(counted::alive, 3);
}

TEST_F(thingptrlist_test, a_list_destroyed_before_its_positions_detaches_them) {
    // Declared outside the list's scope so that they outlive it. They cover the three states a
    // position can be in: on an element of the list, on a removed one and past the end.
    position_type on_valid;
    position_type on_removed;
    position_type past_end;
    {
        list_type list;
        fill(list, {1, 2, 3});
        move_to(list, on_valid, 0);
        move_to(list, on_removed, 1);
        move_to(list, past_end, 3);
        position_type remover = on_removed;
        list.remove(remover);
    }
    // This includes the removed 2, which a position was still holding when the list was destroyed.
    EXPECT_EQ(counted::alive, 0) << "positions no longer keep the destroyed list's elements";
    EXPECT_TRUE(on_valid.is_end());
    EXPECT_TRUE(on_removed.is_end());
    EXPECT_TRUE(past_end.is_end());

    // A detached position belongs to no list and can join another.
    list_type other;
    fill(other, {8});
    log_capture log;
    EXPECT_EQ(other.get(on_valid), nullptr);
    EXPECT_EQ(log.count("thingptrlist::get - Error: attempting to work with incorrect list or nodeptr.\n"), 1);
    other.get_first(on_valid);
    EXPECT_EQ(value_at(other, on_valid), 8);
}

TEST_F(thingptrlist_test, one_position_pinning_a_long_chain_of_removed_nodes_frees_it_all) {
    // Long enough to overflow the stack if nodes were freed recursively, even under the
    // sanitizers; large pages keep the checked pool's bookkeeping out of the way.
    constexpr int length = 200000;
    // No node has been taken from the first pool yet, so it can be swapped here. TearDown deletes
    // the replacement.
    delete theGlobals.theNodePool;
    theGlobals.theNodePool = new memorymanager(genericnode_size, 4096, 1, true);
    list_type list;
    position_type end;
    list.get_first(end);
    for (int value = 0; value < length; ++value) {
        ASSERT_TRUE(list.add_new(end, value));
        list.increment(end);
    }
    position_type pin;
    list.get_first(pin);
    // Each removed node is kept by the one removed before it, the first by the pin.
    list.clear();
    EXPECT_EQ(list.count(), 0);
    // One pin keeps all 200,000 elements alive although the list is empty.
    EXPECT_EQ(counted::alive, length);
    EXPECT_EQ(value_at(list, pin), 0);
    // Freeing the pinned node releases the next, which releases its successor in turn, down to the
    // end of the chain.
    pin.release();
    EXPECT_EQ(counted::alive, 0);
}

TEST_F(thingptrlist_test, without_a_node_pool_adding_fails_and_leaves_the_list_unchanged) {
    list_type list;
    fill(list, {1});
    // The pool is put back before the list is destroyed, since its node came from there, and so
    // that TearDown can delete it.
    memorymanager* pool = theGlobals.theNodePool;
    theGlobals.theNodePool = nullptr;
    position_type at;
    list.get_first(at);
    EXPECT_FALSE(list.add_copy(at, counted(2)));
    // A null element is acceptable as such; this fails for the same reason as the copy above,
    // which makes two messages.
    EXPECT_FALSE(list.add(at, nullptr));
    theGlobals.theNodePool = pool;
    EXPECT_EQ(captured.count("genericnode::create - Error: no node pool.\n"), 2);
    EXPECT_EQ(values_of(list), (std::vector<int>{1}));
    EXPECT_EQ(value_at(list, at), 1);
    // Only the 1 is left, so the refused copy has not leaked.
    EXPECT_EQ(counted::alive, 1);
}

TEST_F(thingptrlist_test, threads_sharing_lists_and_the_node_pool) {
    constexpr int thread_count = 4;
    constexpr int rounds = 400;
    list_type lists[3];
    std::atomic<int> added{0};
    std::atomic<int> removed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            position_type at;
            for (int round = 0; round < rounds; ++round) {
                // Spreads the threads over three lists and moves each to the next list every
                // round. With four threads, 0 and 3 pick the same list in the same round, so there
                // is contention.
                list_type& list = lists[(t + round) % 3];
                list.get_first(at);
                if (list.add_new(at, t))
                    ++added;
                // Half the walks hold the list's lock throughout; the others interleave.
                std::unique_lock whole_walk(list, std::defer_lock);
                // The calls in the walk lock the list again on the same thread, so its lock has to
                // be recursive.
                if (round % 2 == 0)
                    whole_walk.lock();
                // Declared after the lock holder and so destroyed before it, which lets the
                // position leave its node while a locked walk still has the lock.
                position_type walker = at;
                for (int step = 0; counted* thing = list.get(walker); ++step) {
                    // Each thread removes only elements carrying its own number. That keeps the
                    // counter right, because remove also returns true for an element that is
                    // already gone. Taking every third step leaves some elements for the final
                    // count.
                    if (thing->value == t && step % 3 == 0 && list.remove(walker))
                        ++removed;
                    else
                        list.increment(walker);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    int left = 0;
    for (list_type& list : lists)
        left += list.count();
    // Read after the threads are joined, when their positions are gone too. No removed element is
    // held any longer, so the live count has to equal what the three lists contain.
    EXPECT_EQ(left, added - removed);
    EXPECT_EQ(counted::alive, left);
    // No addition may fail: 4 threads with 400 rounds make 1600.
    EXPECT_EQ(added, thread_count * rounds);
}

} // namespace
