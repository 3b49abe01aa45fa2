/*
 * Builds small lists of settings and checks appending, lookup by name, removal from the front,
 * clearing and assignment. The checks compare node names in chain order, so a lost, repeated or
 * misplaced node shows up as a different sequence. Pointers returned by the add calls stay in use
 * after an assignment, to change the source and see that its copy does not follow.
 */
#include "foundation/settinglist.h"
#include "foundation/settingnode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Follows next() from first() to null, so an empty list gives an empty vector and duplicate names
// appear as often as they were added.
std::vector<std::string> names(const settinglist& list) {
    std::vector<std::string> found;
    for (const settingnode* node = list.first(); node != nullptr; node = node->next())
        found.push_back(node->name());
    return found;
}

// A kind the tree does not know, as a later extension might add.
class oddnode : public settingnode {
public:
    oddnode() : settingnode("odd", 9) {}
};

TEST(settinglist, appends_at_the_tail_and_finds_the_first_exact_match) {
    settinglist list;
    list.add_int("a", 1);
    list.add_string("b", "text");
    list.add_int("a", 2);
    list.add_double("A", 3.5);

    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "b", "a", "A"}));
    ASSERT_NE(list.find("a"), nullptr);
    // Both nodes named a match, holding 1 and 2; reading 1 shows that the earlier one wins. The
    // cast is unchecked and relies on add_int having made the node.
    EXPECT_EQ(static_cast<intsettingnode*>(list.find("a"))->value(), 1);
    ASSERT_NE(list.find("A"), nullptr);
    EXPECT_EQ(list.find("A")->kind(), ST_DOUBLE);
    EXPECT_EQ(list.find("B"), nullptr);
    EXPECT_EQ(list.find(""), nullptr);
}

TEST(settinglist, remove_first_and_clear_leave_a_list_that_appends_again) {
    settinglist list;
    EXPECT_FALSE(list.remove_first());
    list.add_int("a", 1);
    list.add_int("b", 2);
    EXPECT_TRUE(list.remove_first());
    EXPECT_EQ(names(list), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(list.remove_first());
    EXPECT_EQ(list.first(), nullptr);
    // The tail must have gone with the last node, or this append would link to freed memory.
    list.add_int("c", 3);
    list.add_int("d", 4);
    list.clear();
    EXPECT_EQ(list.first(), nullptr);
    list.add_int("e", 5);
    EXPECT_EQ(names(list), (std::vector<std::string>{"e"}));
}

TEST(settinglist, assignment_copies_every_known_kind_deeply_and_skips_others) {
    settinglist source;
    source.append(std::make_unique<settingnode>("plain"));
    settinglistnode* section = source.add_list("section", nullptr);
    section->children().add_int("inner", 7);
    source.append(std::make_unique<oddnode>());
    stringsettingnode* text = source.add_string("text", "before");
    source.add_int("int", -4);
    source.add_double("double", 0.25);

    settinglist copy;
    copy.add_int("replaced", 1);
    copy = source;
    // Both changes come after the assignment, so a copy sharing nodes or children with the source
    // would read "after" and show an empty section.
    text->set_value("after");
    section->children().clear();

    EXPECT_EQ(names(copy), (std::vector<std::string>{"plain", "section", "text", "int", "double"}));
    EXPECT_EQ(copy.find("plain")->kind(), ST_NODE);
    settinglistnode* copied_section = as_list(copy.find("section"));
    ASSERT_NE(copied_section, nullptr);
    EXPECT_EQ(names(copied_section->children()), (std::vector<std::string>{"inner"}));
    EXPECT_EQ(static_cast<stringsettingnode*>(copy.find("text"))->value(), "before");
    EXPECT_EQ(static_cast<intsettingnode*>(copy.find("int"))->value(), -4);
    EXPECT_EQ(static_cast<doublesettingnode*>(copy.find("double"))->value(), 0.25);

    // Assigning a list to itself must not clear it before copying from it: all five names have to
    // remain.
    settinglist& same = copy;
    copy = same;
    EXPECT_EQ(names(copy).size(), 5u);
}

TEST(settinglist, long_lists_are_copied_and_freed_without_deep_recursion) {
    settinglist list;
    // With one stack frame for each node, a chain this long could exhaust the stack in the copy,
    // in clear() or when the copy is destroyed.
    for (int i = 0; i < 200000; ++i)
        list.add_int("v", i);
    settinglist copy;
    copy = list;
    list.clear();
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(static_cast<intsettingnode*>(copy.first())->value(), 0);
}

} // namespace
