// The editor window's commands: the menu's actions and the procedures of their dialogs.

#include "editorprogram.h"

#include "editormenu.h"

#include "foundation/globals.h"
#include "world/mission.h"
#include "world/player.h"

#include <array>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

namespace {

constexpr std::size_t NAME_LIMIT = 254;
constexpr std::size_t PLAYER_COUNT_LIMIT = 2;
constexpr std::size_t VALUE_LIMIT = 299;
constexpr std::size_t MISSION_NAME_LIMIT = 199;
constexpr std::string_view MISSION_EXTENSION = ".crp";

std::string cut(const std::string& text, std::size_t limit) { return text.substr(0, limit); }

// The whole text as a decimal number; nothing for an empty text, junk or an overflow.
std::optional<long long> decimal(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0')
        return std::nullopt;
    return value;
}

// The value of the first checked choice; fallback when none is.
int checked_value(const dialog& box, const std::array<int, 4>& ids, const std::array<int, 4>& values, int fallback) {
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (box.is_checked(ids[i]))
            return values[i];
    return fallback;
}

constexpr std::array<int, 4> SIZES{64, 128, 256, 512};

// What the Players dialog edits of each player until OK.
struct playerrecord {
    rgb colour;
    std::int32_t gold;
    std::int32_t food;
    std::int32_t fame;
};

struct playerfield {
    int id;
    long long most;
    const char* warning;
};

constexpr long long MOST_VALUE = std::numeric_limits<std::int32_t>::max();

constexpr std::array<playerfield, 6> PLAYER_FIELDS{{
    {IDC_RED, 255, "Invalid Red Color Value\nRange is 0 to 255"},
    {IDC_GREEN, 255, "Invalid Green Color Value\nRange is 0 to 255"},
    {IDC_BLUE, 255, "Invalid Blue Color Value\nRange is 0 to 255"},
    {IDC_GOLD, MOST_VALUE, "Invalid Starting Gold\nMust be a positive number"},
    {IDC_FOOD, MOST_VALUE, "Invalid Starting Food\nMust be a positive number"},
    {IDC_FAME, MOST_VALUE, "Invalid Starting Fame\nMust be a positive number"},
}};

long long field_value(const playerrecord& record, int id) {
    switch (id) {
    case IDC_RED: return record.colour.r;
    case IDC_GREEN: return record.colour.g;
    case IDC_BLUE: return record.colour.b;
    case IDC_GOLD: return record.gold;
    case IDC_FOOD: return record.food;
    default: return record.fame;
    }
}

void set_field_value(playerrecord& record, int id, long long value) {
    switch (id) {
    case IDC_RED: record.colour.r = static_cast<std::uint8_t>(value); break;
    case IDC_GREEN: record.colour.g = static_cast<std::uint8_t>(value); break;
    case IDC_BLUE: record.colour.b = static_cast<std::uint8_t>(value); break;
    case IDC_GOLD: record.gold = static_cast<std::int32_t>(value); break;
    case IDC_FOOD: record.food = static_cast<std::int32_t>(value); break;
    default: record.fame = static_cast<std::int32_t>(value); break;
    }
}

const playerfield* player_field(int id) {
    for (const playerfield& field : PLAYER_FIELDS)
        if (field.id == id)
            return &field;
    return nullptr;
}

} // namespace

void editorprogram::on_command(int id) {
    // Without a mission the mission items are greyed; a command sent all the same does nothing.
    const bool missionItem = std::find(MISSION_ITEMS.begin(), MISSION_ITEMS.end(), id) != MISSION_ITEMS.end();
    if (missionItem && m_editor.get_mission() == nullptr)
        return;
    switch (id) {
    case IDM_NEW: new_mission_dialog(); break;
    case IDM_OPEN: open_mission_dialog(); break;
    case IDM_CLOSE:
        if (message_box("Are you sure you want to close the current mission?", boxbuttons::ok_cancel) == IDOK) {
            m_editor.close_mission();
            mission_closed();
        }
        break;
    // A failed save has told the user why; the mission stays open under its name.
    case IDM_SAVE: m_editor.save(mission_path().c_str()); break;
    case IDM_SAVE_AS: save_as_dialog(); break;
    case IDM_EXIT: m_window.dispatch({platform::MSG_CLOSE, 0, 0}); break;
    case IDM_DELETE: m_editor.delete_selection(); break;
    case EDITOR_MENU_TERRAIN:
    case EDITOR_MENU_UNITS:
    case EDITOR_MENU_BUILDINGS:
    case EDITOR_MENU_DOODADS: select_layer(id); break;
    case IDM_PLAYERS: players_dialog_box(); break;
    case IDM_MISSION: mission_settings_dialog(); break;
    case IDM_ABOUT: about_box(); break;
    default: break;  // Help, and ids of no item
    }
}

void editorprogram::set_title(const std::string& title) { m_window.set_title(title); }

std::string editorprogram::mission_path() const { return "missions/" + m_missionName + ".crp"; }

// A new or opened mission starts on the terrain layer, so the check mark goes there too.
void editorprogram::mission_opened(const std::string& name) {
    m_missionName = name;
    set_title(std::string(EDITOR_TITLE) + " - " + name + ".crp");
    for (int id : MISSION_ITEMS)
        m_menu.enable(id, true);
    m_menu.check(m_checkedLayer, false);
    m_checkedLayer = EDITOR_MENU_TERRAIN;
    m_menu.check(m_checkedLayer, true);
}

void editorprogram::mission_closed() {
    set_title(EDITOR_TITLE);
    for (int id : MISSION_ITEMS)
        m_menu.enable(id, false);
}

void editorprogram::select_layer(int id) {
    m_menu.check(m_checkedLayer, false);
    m_checkedLayer = id;
    m_menu.check(m_checkedLayer, true);
    m_editor.set_layer(id);
}

bool editorprogram::named_ok(dialog& box, int id, dialognotice notice, std::string& name, namedfile file) {
    if (notice != dialognotice::clicked)
        return false;
    if (id == IDCANCEL)
        box.end(IDCANCEL);
    if (id != IDOK)
        return false;
    name = cut(box.get_text(IDC_NAME), NAME_LIMIT);
    // The Open list shows file names with their extension, so a name typed as listed is the
    // file's own.
    if (name.ends_with(MISSION_EXTENSION))
        name.erase(name.size() - MISSION_EXTENSION.size());
    return valid_mission_name(name, file);
}

bool editorprogram::valid_mission_name(const std::string& name, namedfile file) {
    // Blanks at either end of a new file's name are refused rather than trimmed: the file
    // would be named otherwise than typed, and a name of blanks only would make a file no one
    // can see. So is a leading dot, which makes a hidden file. A file named so all the same is
    // opened by its name as it is.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const bool badEnds = !name.empty() && (blank(name.front()) || blank(name.back()) || name.front() == '.');
    const bool valid = !name.empty() && (file == namedfile::existing || !badEnds) &&
                       name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
    if (!valid)
        message_box("Invalid mission name.", boxbuttons::ok);
    return valid;
}

// A refused or failed New leaves the editor with the mission it had, if any; only without
// one do the title and the menu go back to no mission.
void editorprogram::new_mission_dialog() {
    dialog box = newmap_dialog();
    box.set_procedures(
        [this](dialog& self) {
            self.set_text(IDC_NAME, "default");
            self.set_text(IDC_TILESET, m_defaultTileset);
            self.set_text(IDC_PLAYER_COUNT, "4");
            self.check(IDC_WIDTH_128, true);
            self.check(IDC_HEIGHT_128, true);
            self.check(IDC_TERRAIN_MEDIUM, true);
        },
        [this](dialog& self, int id, dialognotice notice) {
            std::string name;
            if (!named_ok(self, id, notice, name, namedfile::made))
                return;
            const std::string tileset = cut(self.get_text(IDC_TILESET), NAME_LIMIT);
            const int width = checked_value(self, {IDC_WIDTH_64, IDC_WIDTH_128, IDC_WIDTH_256, IDC_WIDTH_512}, SIZES, 128);
            const int height =
                checked_value(self, {IDC_HEIGHT_64, IDC_HEIGHT_128, IDC_HEIGHT_256, IDC_HEIGHT_512}, SIZES, 128);
            const int level = self.is_checked(IDC_TERRAIN_LOW) ? 1 : self.is_checked(IDC_TERRAIN_HIGH) ? 3 : 2;
            const int players =
                static_cast<int>(decimal(cut(self.get_text(IDC_PLAYER_COUNT), PLAYER_COUNT_LIMIT)).value_or(0));
            bool declined = false;
            const bool made = m_editor.new_mission(name, tileset, width, height, level, players, &declined);
            if (made) {
                set_title(std::string(EDITOR_TITLE) + " - Loading new map: " + name + ".crp");
                m_editor.update_minimap();
                mission_opened(name);
            } else if (m_editor.get_mission() == nullptr) {
                mission_closed();
            }
            // A refused player count, or a mission that could not be set up (a tileset that
            // does not load), keeps the dialog open with everything as typed, as a refused
            // name does, so only what was refused needs mending.
            if (made || declined)
                self.end(IDOK);
        });
    run_dialog(box);
}

void editorprogram::open_mission_dialog() {
    dialog box = openmap_dialog();
    box.set_procedures(
        [this](dialog& self) {
            self.set_text(IDC_NAME, "mission name");
            const platform::rect list = self.to_frame(OPENMAP_LIST);
            m_missionList.init(EDITOR_FILE_LIST_LAYOUT, "missions/", "*.crp", list.left, list.top,
                               list.right - list.left, list.bottom - list.top);
        },
        [this](dialog& self, int id, dialognotice notice) {
            std::string name;
            if (!named_ok(self, id, notice, name, namedfile::existing))
                return;
            if (m_editor.load(("missions/" + name + ".crp").c_str())) {
                // The question before saving over the file names it.
                m_editor.get_mission()->set_file_name(name);
                mission_opened(name);
            }
            else if (m_editor.get_mission() == nullptr)
                mission_closed();
            self.end(IDOK);
        });
    box.set_extra(
        [this, &box](bitmap& frame) {
            const platform::rect list = box.to_frame(OPENMAP_LIST);
            frame.draw_rect_filled(list.left, list.top, list.right - list.left, list.bottom - list.top, make_rgb(0, 0, 0));
            m_missionList.draw(frame);
        },
        [this, &box](int x, int y) {
            std::string path;
            if (!m_missionList.click(x, y, path))
                return;
            box.set_text(IDC_NAME, path.substr(path.rfind('/') + 1));
        });
    run_dialog(box);
}

void editorprogram::save_as_dialog() {
    dialog box = saveas_dialog();
    box.set_procedures([](dialog& self) { self.set_text(IDC_NAME, "new name"); },
                       [this](dialog& self, int id, dialognotice notice) {
                           std::string name;
                           if (!named_ok(self, id, notice, name, namedfile::made))
                               return;
                           // The question before saving over a file names it; a save that
                           // failed or was declined leaves the name and the title as they were.
                           mission& open = *m_editor.get_mission();
                           open.set_file_name(name);
                           if (m_editor.save(("missions/" + name + ".crp").c_str())) {
                               m_missionName = name;
                               set_title(std::string(EDITOR_TITLE) + " - " + name + ".crp");
                           } else {
                               open.set_file_name(m_missionName);
                           }
                           self.end(IDOK);
                       });
    run_dialog(box);
}

void editorprogram::mission_settings_dialog() {
    dialog box = mission_dialog();
    box.set_procedures(
        [this](dialog& self) {
            const mission& open = *m_editor.get_mission();
            self.set_text(IDC_MISSION_NAME, open.get_name());
            self.set_text(IDC_MISSION_DESCRIPTION, open.get_description());
        },
        [this](dialog& self, int id, dialognotice notice) {
            if (notice != dialognotice::clicked || (id != IDOK && id != IDCANCEL))
                return;
            if (id == IDOK) {
                mission& open = *m_editor.get_mission();
                open.set_name(cut(self.get_text(IDC_MISSION_NAME), MISSION_NAME_LIMIT));
                open.set_description(cut(self.get_text(IDC_MISSION_DESCRIPTION), VALUE_LIMIT));
            }
            self.end(id);
        });
    run_dialog(box);
}

// The dialog edits a copy of every player's colour and start values; each field is checked
// when it loses the focus, and the field that has it when OK comes is checked then.
void editorprogram::players_dialog_box() {
    std::vector<playerrecord> records;
    dialog box = players_dialog();
    auto show = [&records](dialog& self) {
        const int chosen = self.get_selection(IDC_PLAYER);
        if (chosen < 0 || chosen >= static_cast<int>(records.size()))
            return;
        for (const playerfield& field : PLAYER_FIELDS)
            self.set_text(field.id, std::to_string(field_value(records[static_cast<std::size_t>(chosen)], field.id)));
    };
    auto take = [this, &records](dialog& self, int id) {
        const playerfield* field = player_field(id);
        const int chosen = self.get_selection(IDC_PLAYER);
        if (field == nullptr || chosen < 0 || chosen >= static_cast<int>(records.size()))
            return;
        playerrecord& record = records[static_cast<std::size_t>(chosen)];
        const std::optional<long long> value = decimal(cut(self.get_text(id), VALUE_LIMIT));
        if (value && *value >= 0 && *value <= field->most) {
            set_field_value(record, id, *value);
            return;
        }
        message_box(field->warning, boxbuttons::ok);
        self.set_text(id, std::to_string(field_value(record, id)));
    };
    box.set_procedures(
        [this, &records, show](dialog& self) {
            self.clear_entries(IDC_PLAYER);
            mission& open = *m_editor.get_mission();
            for (int i = 0; i < open.get_player_count(); ++i) {
                const player& side = *open.get_player_direct(i);
                records.push_back({side.get_color(), side.get_gold(), side.get_food(), side.get_fame()});
                self.add_entry(IDC_PLAYER, std::to_string(i + 1));
            }
            self.select_entry(IDC_PLAYER, records.empty() ? -1 : 0);
            show(self);
        },
        [this, &records, show, take](dialog& self, int id, dialognotice notice) {
            if (notice == dialognotice::selection_changed) {
                show(self);
                return;
            }
            if (notice == dialognotice::lost_focus) {
                take(self, id);
                return;
            }
            if (id == IDOK) {
                take(self, self.focused_id());
                mission& open = *m_editor.get_mission();
                for (std::size_t i = 0; i < records.size() && static_cast<int>(i) < open.get_player_count(); ++i) {
                    player& side = *open.get_player_direct(static_cast<int>(i));
                    const playerrecord& record = records[i];
                    // Pictures tinted already keep their old tint.
                    if (side.get_color() != record.colour)
                        side.set_color(record.colour);
                    side.set_gold(record.gold);
                    side.set_food(record.food);
                    side.set_fame(record.fame);
                }
            }
            if (id == IDOK || id == IDCANCEL)
                self.end(id);
        });
    run_dialog(box);
}

void editorprogram::about_box() {
    dialog box = about_dialog();
    box.set_procedures(nullptr, [](dialog& self, int id, dialognotice) {
        if (id == IDOK || id == IDCANCEL)
            self.end(id);
    });
    run_dialog(box);
}
