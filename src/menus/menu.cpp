/*
 * Builds a chain of screens from a menu file and passes updates and surface calls on to them.
 * m_first owns the first node and each node owns the next, while m_current is a plain pointer into
 * that chain and must never outlive it. load replaces the whole chain; after that, find_screen
 * turns an id into a node and set_current makes a node of this menu the current one.
 */
#include "menus/menu.h"

#include "foundation/log.h"
#include "menus/menulayout.h"
#include "menus/menunode.h"
#include "menus/menuscreencampaign.h"
#include "menus/menuscreenhelp.h"
#include "menus/menuscreeningame.h"
#include "menus/menuscreenlobby.h"
#include "menus/menuscreenlogin.h"
#include "menus/menuscreenlose.h"
#include "menus/menuscreenmain.h"
#include "menus/menuscreenmultiplayer.h"
#include "menus/menuscreenquit.h"
#include "menus/menuscreensettings.h"
#include "menus/menuscreenwin.h"

#include <optional>
#include <string>

namespace {

// The screen of a menu file's type; null for an unknown type.
std::unique_ptr<menuscreen> make_screen(int type, int id, menu* owner, platform::window& target) {
    // A new screen type needs a case here as well as its enum value; without one, load stops at
    // that section.
    switch (type) {
    case MENUSCREEN_LOGIN: return std::make_unique<menuscreenlogin>(id, owner);
    case MENUSCREEN_SETTINGS: return std::make_unique<menuscreensettings>(id, owner);
    case MENUSCREEN_MAIN: return std::make_unique<menuscreenmain>(id, owner);
    case MENUSCREEN_CAMPAIGN: return std::make_unique<menuscreencampaign>(id, owner);
    case MENUSCREEN_MULTIPLAYER: return std::make_unique<menuscreenmultiplayer>(id, owner, target);
    case MENUSCREEN_QUIT: return std::make_unique<menuscreenquit>(id, owner);
    case MENUSCREEN_WIN: return std::make_unique<menuscreenwin>(id, owner);
    case MENUSCREEN_LOSE: return std::make_unique<menuscreenlose>(id, owner);
    case MENUSCREEN_LOBBY: return std::make_unique<menuscreenlobby>(id, owner);
    case MENUSCREEN_INGAME: return std::make_unique<menuscreeningame>(id, owner, target);
    case MENUSCREEN_HELP: return std::make_unique<menuscreenhelp>(id, owner);
    default: return nullptr;
    }
}

} // namespace

menu::menu() = default;

menu::~menu() { clear(); }

// Node by node: a long chain must not unwind through one destructor call per node.
void menu::clear() {
    // Cleared first, so that it never points to a node that is being destroyed.
    m_current = nullptr;
    // Taking the chain out leaves m_first null. Each step of the loop then detaches the next node
    // before the old one is destroyed, so each destructor finds an empty next.
    std::unique_ptr<menunode> node = std::move(m_first);
    while (node)
        node = std::move(node->next);
}

bool menu::load(const char* file, platform::window& target) {
    // The old screens go before anything is read, so a failed load does not bring them back.
    clear();
    load_settings_file(file);
    // Loaded before any screen is built, because it names the screens' own layouts.
    load_settings_file(menuscreens_file());
    const std::optional<int> count = optional_int(file, "menu", "numofscreens");
    if (!count) {
        write_log("Menu failed to load the number of menu screens\n");
        return false;
    }
    // Only built screens join the chain, and the first one is current whatever happens
    // further down: a menu never has a node without a screen.
    std::unique_ptr<menunode>* end = &m_first;
    // A count of 0 runs no pass and still succeeds, leaving a menu without a current screen.
    for (int i = 0; i < *count; ++i) {
        const std::optional<int> type = optional_int(file, std::to_string(i).c_str(), "type");
        if (!type) {
            write_log("Menu failed to load the number of menu screens\n");
            return false;
        }
        std::unique_ptr<menuscreen> screen = make_screen(*type, i, this, target);
        if (!screen) {
            write_log("Menu loaded an unknown menuscreen type\n");
            return false;
        }
        *end = std::make_unique<menunode>();
        (*end)->screen = std::move(screen);
        // Set before init runs. During init the chain holds this screen and those before it, so
        // find_screen cannot yet find a later one.
        if (m_current == nullptr)
            m_current = end->get();
        // A screen whose layout failed keeps what it loaded and stays in the menu.
        (*end)->screen->init();
        // end is the empty link to fill next: m_first at the start, then the last node's next.
        // Screens are thus appended in file order without walking the chain.
        end = &(*end)->next;
    }
    return true;
}

menuresult menu::update(int elapsed_ms, bitmap& surface) {
    // Fetched once: if the update switches screens, the result still comes from the screen shown
    // at the start, and the new one is drawn from the next update on.
    menuscreen* shown = get_current_screen();
    return shown != nullptr ? shown->update(elapsed_ms, surface) : MENU_RESULT_NONE;
}

bool menu::set_current(menunode* node) {
    if (node == nullptr)
        return false;
    // Only addresses are compared, so a node of another menu is refused without being read.
    for (menunode* at = m_first.get(); at != nullptr; at = at->next.get()) {
        if (at == node) {
            m_current = node;
            return true;
        }
    }
    return false;
}

menunode* menu::find_screen(int id) const {
    // The screen is used without a null test here and in the surface calls below, which relies on
    // load adding only nodes with a screen.
    for (menunode* at = m_first.get(); at != nullptr; at = at->next.get())
        if (at->screen->get_id() == id)
            return at;
    return nullptr;
}

menuscreen* menu::get_current_screen() const { return m_current != nullptr ? m_current->screen.get() : nullptr; }

int menu::get_screen_count() const {
    int count = 0;
    for (const menunode* at = m_first.get(); at != nullptr; at = at->next.get())
        ++count;
    return count;
}

void menu::release_surfaces() {
    for (menunode* at = m_first.get(); at != nullptr; at = at->next.get())
        at->screen->release_surfaces();
}

bool menu::restore_surfaces() {
    bool restored = true;
    // The call stands before &&, so one failure does not keep the later screens from being
    // restored.
    for (menunode* at = m_first.get(); at != nullptr; at = at->next.get())
        restored = at->screen->restore_surfaces() && restored;
    return restored;
}
