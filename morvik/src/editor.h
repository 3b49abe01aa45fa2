#pragma once
// The editor's whole working state: the open mission, the chosen layer and tool with their
// choices, the view's scroll, the hover and clicked cells, the selections and the editor's
// own pictures. The program has one editor; its window turns menu commands, mouse and keys
// into calls of it and renders it after every message.
//
// The view is the display's back buffer, W x H: the map in x < W - 128, the tool bar in the
// strip W - 128 <= x < W, the minimap in the tool bar's bottom 128 x 128 square.

#include "iso.h"

#include "foundation/thingptrlist.h"
#include "graphics/bitmap.h"
#include "platform/surface.h"
#include "world/fogofwar.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class window;
}
class doodad;
class mission;
class unit;

enum editortool { EDITORTOOL_BRUSH = 0, EDITORTOOL_ISO = 1, EDITORTOOL_SELECT = 2 };
enum editorlayer { EDITORLAYER_TERRAIN = 0, EDITORLAYER_UNITS = 1, EDITORLAYER_BUILDINGS = 2, EDITORLAYER_DOODADS = 3 };

// The menu ids of the layer commands (not in layer order).
inline constexpr int EDITOR_MENU_TERRAIN = 40017;
inline constexpr int EDITOR_MENU_UNITS = 40016;
inline constexpr int EDITOR_MENU_BUILDINGS = 40019;
inline constexpr int EDITOR_MENU_DOODADS = 40018;

inline constexpr int EDITOR_TOOLBAR_WIDTH = 128;
inline constexpr int EDITOR_MINIMAP_SIDE = 128;
inline constexpr int EDITOR_PALETTE_TOP = 256;
inline constexpr int EDITOR_ICON_SIDE = 32;
// Under a terrain palette too long for the tool bar: a strip whose left half pages up and
// right half pages down.
inline constexpr int EDITOR_PAGER_HEIGHT = 16;
inline constexpr const char* EDITOR_SETTINGS_PATH = "morvik/settings/morvik.ini";

// How the operations put their questions and notices to the user; the window wires its
// message boxes in. Without an asker every question is answered yes; without a teller
// notices go to the platform's message box.
// The keys held, by key code (1 while down), as the window keeps them.
using editorkeys = std::array<std::uint8_t, 256>;

struct editorprompts {
    // yesNo: answered with Yes or No rather than OK or Cancel.
    std::function<bool(const std::string& question, bool yesNo)> ask;
    std::function<void(const std::string& notice)> tell;
};

class editor {
public:
    editor();
    ~editor();
    editor(const editor&) = delete;
    editor& operator=(const editor&) = delete;

    // Takes the display's back buffer as the view (the display must be up), loads the tool
    // bar's pictures and empties the world lists. Frames are shown in target (none: they
    // stay in the back buffer). The mission's set-up takes its unit templates from here
    // from now on.
    bool init(platform::window* target = nullptr);
    // Empties the world lists, closes the mission, frees the editor's pictures and releases
    // the display.
    void shutdown();
    void set_prompts(editorprompts prompts) { m_prompts = std::move(prompts); }

    // Draws one frame into the view and shows it.
    void render();
    // A negative step becomes 5.
    void set_scroll_speed(int step);
    // By the layer command's menu id; every call ends with the Brush tool.
    void set_layer(int menuId);
    // The ISO tool only exists on the terrain layer; elsewhere it gives Select.
    void set_tool(int tool);
    // Takes the selected units and doodads out of the world, then empties the selections.
    void delete_selection();
    // Brings the minimap up to date with the cells changed since the last update.
    void update_minimap();
    // Redraws the whole minimap (before a save).
    void build_minimap();
    // The unit types of the editor's unit files as templates (in the globals, as the game's
    // loader leaves them) with one tool-bar icon each; null, logged, when a type is not
    // complete.
    unit* load_template_units();

    // Missions (files "missions/<name>.crp"). Each asks first when a mission is open and
    // changes nothing when the answer is no; a mission that fails to set up or load is
    // closed. save reports whether the file was written.
    // new_mission takes 1 to 64 players. When it makes no mission, declined (when given)
    // tells a no to the question from a refusal, which has told the user why.
    bool new_mission(const std::string& name, const std::string& tilesetName, int width, int height, int level,
                     int players, bool* declined = nullptr);
    bool load(const char* path);
    bool save(const char* path);
    void close_mission();

    // The mouse in view pixels: button 0 left, 1 right, 2 none (a move without a button, or
    // a button combination); moving for a move, false for a press. Nothing without a mission.
    void mouse(int x, int y, int button, bool moving);
    // Acts on every held key it knows, on each key press (auto-repeat included).
    void key(const editorkeys& keys);

    // The hill painter: finds the prefab tiles and stamp tables in the mission's tileset,
    // computes a cell's neighbour mask for a prefab, and stamps the mask's prefab, first
    // turning any neighbour two levels away into a level-2 hill. Past the map's edge the
    // ground lies on the level most of the map lay on when the mission was made or opened.
    void construct_iso();
    std::uint64_t iso_neighbours(int column, int row, int prefab) const;
    void stamp_iso(int column, int row, std::uint64_t mask);

    mission* get_mission() const { return m_mission; }
    int get_tool() const { return m_tool; }
    int get_layer() const { return m_layer; }
    int get_scroll_step() const { return m_scrollStep; }
    int get_scroll_x() const { return m_scrollX; }
    int get_scroll_y() const { return m_scrollY; }
    int get_iso_prefab_tile(int prefab) const { return m_isoPrefabTiles[static_cast<std::size_t>(prefab)]; }
    int get_current_player() const { return m_currentPlayer; }
    // The minimap's place inside its 128 x 128 square.
    const platform::rect& get_minimap_rect() const { return m_minimapRect; }
    bitmap& get_minimap() { return m_minimap; }
    thingptrlist<unit>& get_selected_units() { return m_selectedUnits; }
    thingptrlist<doodad>& get_selected_doodads() { return m_selectedDoodads; }
    int get_map_width() const;
    int get_map_height() const;

private:
    struct toolbutton {
        bitmap up;
        bitmap down;
    };

    void clear_world();
    // Takes a unit out of the world, its owner's list and the quad-tree, and frees it.
    void remove_unit(unit* chosen);
    void remove_all_units();
    void discard_mission();
    bool ask(const std::string& question, bool yesNo = false) const;
    void tell(const std::string& notice) const;
    // Puts the editor on a freshly made or opened mission: view, minimap, icons, painter.
    void start_editing();
    void reset_minimap();
    void load_doodad_icons();
    void refresh_minimap(bool all);

    // Input, by where the mouse is.
    bool editing() const;
    void mouse_on_map(int x, int y, int button, bool moving);
    void mouse_on_cell_layer(int column, int row, int button, bool moving);
    void mouse_on_toolbar(int x, int y, bool moving);
    // The tiles one stamp has laid past the map's edge, which count for its joins and are
    // then dropped.
    struct isoedge {
        std::map<std::pair<int, int>, int> laid;  // by column and row
    };
    // The level of a cell by its tile (iso.h); past the edge that of a tile laid there, else
    // the edge level.
    int iso_level(int column, int row, const isoedge& edge) const;
    std::uint64_t iso_mask(int column, int row, int prefab, const isoedge& edge) const;
    // Lays one stamp's block and re-stamps the hills of the next level beside it.
    void lay_iso(int column, int row, std::uint64_t mask, isoedge& edge);
    // The rows of the terrain palette that fit between the palette's top and the minimap,
    // from the first row shown; paged when the tileset has more rows than that.
    struct palettepage {
        int perRow;
        int rows;
        int first;
        bool paged;
    };
    palettepage terrain_page() const;
    void page_palette(bool down);
    void choose_from_palette(int x, int y);
    void scroll_to_minimap_point(int x, int y);
    void scroll_to(long long x, long long y);
    // A press always places; a drag only in a cell where it has not placed yet.
    bool starts_placement(int column, int row, bool moving);
    // Whether a unit template belongs to the layer: to the units layer when it can move, to
    // the buildings layer when it cannot.
    static bool on_layer(const unit& kind, int layer);
    void place_unit(int templateIndex, int x, int y);
    void place_doodad(int x, int y);
    void pick_units(int x, int y, bool moving);
    void pick_doodads(int x, int y, bool moving);

    // Drawing, in the order of a frame.
    void draw_units(bitmap& minimap);
    void draw_selections();
    void draw_doodads();
    void draw_cursors();
    void draw_tool_buttons();
    void draw_brush_panel();
    void draw_iso_panel();
    void draw_minimap(bitmap& minimap);
    void draw_outline(const platform::rect& box, rgb colour);
    void draw_label(const char* text, int x, int y, rgb colour);
    int view_width() const { return m_view.get_width(); }
    int view_height() const { return m_view.get_height(); }

    bitmap m_view;
    platform::window* m_window = nullptr;
    int m_tool = EDITORTOOL_BRUSH;
    std::vector<int> m_minimapCache;
    int m_layer = EDITORLAYER_TERRAIN;
    int m_brushTile = 0;
    int m_unitChoice = 0;
    int m_buildingChoice = 0;
    int m_doodadChoice = 0;  // 0 food, k + 1 doodad template k
    int m_isoPrefab = 0;
    int m_paletteRow = 0;  // the terrain palette's first row shown
    int m_scrollX = 0;
    int m_scrollY = 0;
    int m_clickedX = -1;
    int m_clickedY = -1;
    int m_hoverX = -1;
    int m_hoverY = -1;
    int m_placedX = -1;  // the cell of a drag's last placement
    int m_placedY = -1;
    int m_scrollStep = 8;
    std::array<int, ISO_PREFAB_COUNT> m_isoPrefabTiles{-1, -1, -1, -1, -1, -1};
    int m_currentPlayer = 0;
    std::vector<bitmap> m_doodadIcons;
    std::vector<bitmap> m_unitIcons;
    thingptrlist<unit> m_selectedUnits;
    thingptrlist<doodad> m_selectedDoodads;
    mission* m_mission = nullptr;

    isotiles m_iso;
    int m_isoEdgeLevel = 0;  // the level of the ground past the map's edge, 0 none
    editorprompts m_prompts;
    // The editor shows every cell lit.
    fogofwar m_sight;
    bitmap m_minimap;
    bitmap m_tileImage;  // one pixel per cell
    bitmap m_toolbar;
    std::array<toolbutton, 3> m_buttons;  // by tool
    bitmap m_selectionCursor;
    bitmap m_brushCursor;
    bitmap m_foodIcon;
    platform::rect m_minimapRect{};
};
