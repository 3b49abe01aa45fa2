// The path-finder on grid maps, against a textbook octile A* on the same grid and the same
// start/goal pairs. For each map and each kind
// of request (short, medium, cross-map) one run plans every pair and reports:
//   game_p50_us, game_p99_us      time per request of pathfinding::plan_path
//   astar_p50_us, astar_p99_us    the same for the A*
//   p50_ratio, p99_ratio          game / A*
//   game_cells, astar_cells       cells a request touches, on average (the game's search: cells
//                                 its crawlers claimed; the A*: cells given a cost)
//   false_no_path                 requests the game answered with no way, though all pairs lie
//                                 in one connected region
//   len_mean, len_max             the game's path length (straight legs through its waypoints)
//                                 over the optimal octile length
//   within_5pct                   the share of found paths no more than 5% longer than optimal
//   waypoints                     waypoints per request, on average
//   blocked_legs                  legs between waypoints that the straight walk cannot follow
//                                 either way (should be 0)
//
// Without options the maps are made here, the same on every run: rooms and corridors, open
// caves and a maze, each 256 and 512 cells a side. With --maps=<folder> they are the grid-map
// files (*.map, octile format) of that folder instead. Each map cell becomes one path-finding
// cell; a blocked frame two cells deep is added round the map, as the game blocks the edge of
// every map.

#include "benchrun.h"
#include "foundation/globals.h"
#include "foundation/memorymanager.h"
#include "octile_astar.h"
#include "pathfinding/pathfinding.h"
#include "pathfinding/pathnode.h"
#include "pathfinding/searchnode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t FRAME = 2;
constexpr std::int32_t TILE_PIXELS = 32;
constexpr std::int32_t CELL_PIXELS = TILE_PIXELS / 2;
constexpr std::size_t REQUESTS = 500;
constexpr int TIMED_RUNS = 3;
// Four times the side of the game's largest map, in cells; a larger header is taken for a
// damaged file rather than tried.
constexpr std::int32_t MAP_SIDE_MAX = 4096;

struct grid_map {
    std::int32_t width = 0;  // frame included
    std::int32_t height = 0;
    std::vector<std::uint8_t> free;
    std::vector<std::size_t> region;  // the cells of the largest connected region
};

// A map before its frame: width x height cells, 1 where free.
struct plain_map {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> free;
};

struct request {
    std::int32_t startX, startY, goalX, goalY;
};

grid_map framed(const plain_map& plain) {
    grid_map grid;
    grid.width = plain.width + 2 * FRAME;
    grid.height = plain.height + 2 * FRAME;
    grid.free.assign(static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height), 0);
    for (std::int32_t y = 0; y < plain.height; ++y)
        for (std::int32_t x = 0; x < plain.width; ++x)
            grid.free[static_cast<std::size_t>((y + FRAME) * grid.width + x + FRAME)] =
                plain.free[static_cast<std::size_t>(y * plain.width + x)];
    return grid;
}

// A map file: "type octile", "height H", "width W", "map", then H rows of W cells; '.' and
// 'G' are free. Nothing, with why in why, when the file is not such a map or is larger than
// MAP_SIDE_MAX a side.
std::optional<plain_map> read_map(const fs::path& path, std::string& why) {
    std::ifstream in(path);
    std::string word;
    std::int32_t width = 0;
    std::int32_t height = 0;
    while (in >> word && word != "map") {
        if (word == "height")
            in >> height;
        else if (word == "width")
            in >> width;
    }
    if (!in || width < 1 || height < 1) {
        why = "it gives no height and width of at least 1 before its \"map\" line";
        return std::nullopt;
    }
    if (width > MAP_SIDE_MAX || height > MAP_SIDE_MAX) {
        why = "its " + std::to_string(width) + " x " + std::to_string(height) + " cells are over " +
              std::to_string(MAP_SIDE_MAX) + " a side";
        return std::nullopt;
    }
    plain_map plain{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))};
    for (std::int32_t y = 0; y < height; ++y) {
        std::string row;
        if (!(in >> row) || static_cast<std::int32_t>(row.size()) < width) {
            why = "its row " + std::to_string(y + 1) + " of " + std::to_string(height) + " is missing or shorter than " +
                  std::to_string(width) + " cells";
            return std::nullopt;
        }
        for (std::int32_t x = 0; x < width; ++x) {
            const char c = row[static_cast<std::size_t>(x)];
            plain.free[static_cast<std::size_t>(y * width + x)] = c == '.' || c == 'G';
        }
    }
    return plain;
}

// The maps made here, drawn from a fixed seed, so that every run plans on the same maps.
class map_maker {
public:
    map_maker(std::int32_t side, std::uint32_t seed)
        : m_random(seed), m_map{side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * static_cast<std::size_t>(side))} {}

    // Rooms of 6 to 30 cells a side dropped at random, each joined to the one before by a
    // corridor three cells wide that turns once.
    plain_map rooms_and_corridors() {
        const std::int32_t side = m_map.width;
        std::int32_t lastX = -1;
        std::int32_t lastY = -1;
        for (std::int32_t room = 0; room < side * side / 1200; ++room) {
            const std::int32_t width = draw(6, 30);
            const std::int32_t height = draw(6, 30);
            const std::int32_t x = draw(1, side - width - 1);
            const std::int32_t y = draw(1, side - height - 1);
            open(x, y, x + width - 1, y + height - 1);
            const std::int32_t centreX = x + width / 2;
            const std::int32_t centreY = y + height / 2;
            if (lastX >= 0) {
                open(std::min(lastX, centreX), lastY, std::max(lastX, centreX) + 2, lastY + 2);
                open(centreX, std::min(lastY, centreY), centreX + 2, std::max(lastY, centreY) + 2);
            }
            lastX = centreX;
            lastY = centreY;
        }
        return m_map;
    }

    // Cells blocked at random, 40 in 100, then smoothed five times: a cell is blocked when five
    // or more of the nine round it (itself included, the outside counting as blocked) are, so
    // the blocks grow into cave walls and pillars round wide open floors.
    plain_map open_caves() {
        for (std::uint8_t& cell : m_map.free)
            cell = draw(0, 99) >= 40;
        for (int pass = 0; pass < 5; ++pass) {
            plain_map smoothed = m_map;
            for (std::int32_t y = 0; y < m_map.height; ++y)
                for (std::int32_t x = 0; x < m_map.width; ++x) {
                    int blocked = 0;
                    for (std::int32_t dy = -1; dy <= 1; ++dy)
                        for (std::int32_t dx = -1; dx <= 1; ++dx)
                            blocked += is_free(x + dx, y + dy) ? 0 : 1;
                    smoothed.free[index(x, y)] = blocked < 5;
                }
            m_map = std::move(smoothed);
        }
        return m_map;
    }

    // A perfect maze (one way between any two places, dug depth first) whose passages are
    // three cells wide between walls one cell thick.
    plain_map maze() {
        constexpr std::int32_t PITCH = 4;
        const std::int32_t rooms = (m_map.width - 1) / PITCH;
        std::vector<std::uint8_t> dug(static_cast<std::size_t>(rooms) * static_cast<std::size_t>(rooms), 0);
        auto dig = [&](std::int32_t i, std::int32_t j) {
            dug[static_cast<std::size_t>(j * rooms + i)] = 1;
            open(1 + i * PITCH, 1 + j * PITCH, i * PITCH + PITCH - 1, j * PITCH + PITCH - 1);
        };
        std::vector<std::pair<std::int32_t, std::int32_t>> path{{0, 0}};
        dig(0, 0);
        while (!path.empty()) {
            const auto [i, j] = path.back();
            std::pair<std::int32_t, std::int32_t> next[4];
            int choices = 0;
            for (const auto& [di, dj] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                const std::int32_t ni = i + di;
                const std::int32_t nj = j + dj;
                if (ni >= 0 && nj >= 0 && ni < rooms && nj < rooms && !dug[static_cast<std::size_t>(nj * rooms + ni)])
                    next[choices++] = {ni, nj};
            }
            if (choices == 0) {
                path.pop_back();
                continue;
            }
            const auto [ni, nj] = next[draw(0, choices - 1)];
            dig(ni, nj);
            // The wall between the two rooms.
            open(1 + std::min(i, ni) * PITCH, 1 + std::min(j, nj) * PITCH, std::max(i, ni) * PITCH + PITCH - 1,
                 std::max(j, nj) * PITCH + PITCH - 1);
            path.emplace_back(ni, nj);
        }
        return m_map;
    }

private:
    std::int32_t draw(std::int32_t low, std::int32_t high) {
        return low + static_cast<std::int32_t>(m_random() % static_cast<std::uint32_t>(high - low + 1));
    }
    std::size_t index(std::int32_t x, std::int32_t y) const { return static_cast<std::size_t>(y * m_map.width + x); }
    bool is_free(std::int32_t x, std::int32_t y) const {
        return x >= 0 && y >= 0 && x < m_map.width && y < m_map.height && m_map.free[index(x, y)] != 0;
    }
    // Frees the cells from (x0, y0) to (x1, y1), both included, that lie on the map.
    void open(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
        for (std::int32_t y = std::max(y0, 0); y <= std::min(y1, m_map.height - 1); ++y)
            for (std::int32_t x = std::max(x0, 0); x <= std::min(x1, m_map.width - 1); ++x)
                m_map.free[index(x, y)] = 1;
    }

    std::mt19937 m_random;
    plain_map m_map;
};

// The largest region of free cells that the walk's steps connect (any free neighbour).
std::vector<std::size_t> largest_region(const grid_map& grid) {
    std::vector<std::int32_t> label(grid.free.size(), -1);
    std::vector<std::size_t> best;
    for (std::size_t seed = 0; seed < grid.free.size(); ++seed) {
        if (!grid.free[seed] || label[seed] >= 0)
            continue;
        std::vector<std::size_t> region{seed};
        label[seed] = static_cast<std::int32_t>(seed);
        for (std::size_t k = 0; k < region.size(); ++k) {
            const auto x = static_cast<std::int32_t>(region[k] % static_cast<std::size_t>(grid.width));
            const auto y = static_cast<std::int32_t>(region[k] / static_cast<std::size_t>(grid.width));
            for (std::int32_t dy = -1; dy <= 1; ++dy)
                for (std::int32_t dx = -1; dx <= 1; ++dx) {
                    const std::int32_t nx = x + dx;
                    const std::int32_t ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= grid.width || ny >= grid.height)
                        continue;
                    const auto next = static_cast<std::size_t>(ny * grid.width + nx);
                    if (grid.free[next] && label[next] < 0) {
                        label[next] = static_cast<std::int32_t>(seed);
                        region.push_back(next);
                    }
                }
        }
        if (region.size() > best.size())
            best = std::move(region);
    }
    return best;
}

double octile(std::int32_t dx, std::int32_t dy) {
    const std::int32_t ax = std::abs(dx);
    const std::int32_t ay = std::abs(dy);
    return std::max(ax, ay) - std::min(ax, ay) + std::sqrt(2.0) * std::min(ax, ay);
}

// Pairs of cells of the region whose octile distance lies in [nearest, farthest).
std::vector<request> draw_requests(const grid_map& grid, double nearest, double farthest, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<request> requests;
    const auto width = static_cast<std::size_t>(grid.width);
    for (std::size_t attempt = 0; requests.size() < REQUESTS && attempt < 10'000'000; ++attempt) {
        const std::size_t a = grid.region[random() % grid.region.size()];
        const std::size_t b = grid.region[random() % grid.region.size()];
        const request r{static_cast<std::int32_t>(a % width), static_cast<std::int32_t>(a / width),
                        static_cast<std::int32_t>(b % width), static_cast<std::int32_t>(b / width)};
        const double distance = octile(r.goalX - r.startX, r.goalY - r.startY);
        if (distance >= nearest && distance < farthest)
            requests.push_back(r);
    }
    return requests;
}

// A map's name and how to get it: made here or read from a file (nothing, with why, when it
// cannot be read).
struct map_source {
    std::string name;
    std::function<std::optional<plain_map>(std::string& why)> get;
};

// A map as got: the grid, or why there is none.
struct loaded_map {
    std::optional<grid_map> grid;
    std::string why;
};

// Each map is got once, on its first benchmark, and kept for the others.
const loaded_map& load_map(const map_source& source) {
    static std::map<std::string, loaded_map> loaded;
    auto found = loaded.find(source.name);
    if (found == loaded.end()) {
        loaded_map got;
        if (std::optional<plain_map> plain = source.get(got.why)) {
            got.grid = framed(*plain);
            got.grid->region = largest_region(*got.grid);
        }
        found = loaded.emplace(source.name, std::move(got)).first;
    }
    return found->second;
}

// The path-finder's records come from the globals' pools, as in the game.
void make_pools() {
    auto make = [](memorymanager*& pool, std::size_t size) {
        if (pool == nullptr)
            pool = new memorymanager(size, 10, 2);
    };
    make(theGlobals.theSearchListPool, sizeof(searchlist));
    make(theGlobals.theSearchNodePool, sizeof(searchnode));
    make(theGlobals.thePathListPool, sizeof(pathlist));
    make(theGlobals.thePathNodePool, sizeof(pathnode));
}

std::int32_t centre(std::int32_t cell) { return cell * CELL_PIXELS + CELL_PIXELS / 2; }

// The fastest of a few runs, in microseconds.
template <class Run>
double time_us(Run run) {
    double best = 0;
    for (int k = 0; k < TIMED_RUNS; ++k) {
        const auto begin = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - begin;
        best = k == 0 ? took.count() : std::min(best, took.count());
    }
    return best;
}

// The length of the legs from the unit's cell through the waypoints' cells to the goal's.
double route_length(const request& r, const std::vector<waypoint>& points) {
    double length = 0;
    double x = r.startX;
    double y = r.startY;
    for (const waypoint& point : points) {
        const double nx = point.x / CELL_PIXELS;
        const double ny = point.y / CELL_PIXELS;
        length += std::hypot(nx - x, ny - y);
        x = nx;
        y = ny;
    }
    return length;
}

bool clear_walk(pathfinding& finder, std::int32_t x, std::int32_t y, std::int32_t targetX, std::int32_t targetY) {
    finder.walk(&x, &y, targetX, targetY);
    return finder.get_walk_blocked() == 0;
}

std::size_t blocked_legs(pathfinding& finder, const request& r) {
    std::size_t blocked = 0;
    std::int32_t x = r.startX;
    std::int32_t y = r.startY;
    for (const waypoint& point : finder.get_waypoints()) {
        const std::int32_t nx = point.x / CELL_PIXELS;
        const std::int32_t ny = point.y / CELL_PIXELS;
        if (!clear_walk(finder, x, y, nx, ny) && !clear_walk(finder, nx, ny, x, y))
            ++blocked;
        x = nx;
        y = ny;
    }
    return blocked;
}

std::size_t taken_cells(const pathfinding& finder, const grid_map& grid) {
    std::size_t count = 0;
    for (std::size_t cell = 0; cell < grid.free.size(); ++cell)
        count += finder.is_taken(cell) ? 1 : 0;
    return count;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

void compare(benchmark::State& state, const map_source& source, double nearest, double farthest) {
    const loaded_map& got = load_map(source);
    if (!got.grid) {
        state.SkipWithError(("the map " + source.name + " cannot be read: " + got.why).c_str());
        return;
    }
    const grid_map* grid = &*got.grid;
    // Requests are drawn from the free cells.
    if (grid->region.empty()) {
        state.SkipWithError(("the map " + source.name + " has no free cell").c_str());
        return;
    }
    make_pools();
    pathfinding finder;
    if (!finder.set_grid(grid->width, grid->height, grid->free, TILE_PIXELS, TILE_PIXELS)) {
        state.SkipWithError(("the path-finder takes no grid of the map " + source.name).c_str());
        return;
    }
    octile_astar astar(grid->width, grid->height, grid->free);
    const std::vector<request> requests =
        draw_requests(*grid, nearest, farthest, static_cast<std::uint32_t>(std::hash<std::string>{}(source.name)) ^
                                                    static_cast<std::uint32_t>(nearest));
    // Rows of figures over no request would read as a measurement.
    if (requests.empty()) {
        const std::string apart = farthest < 1e9 ? std::to_string(static_cast<int>(nearest)) + " to " +
                                                       std::to_string(static_cast<int>(farthest))
                                                 : "at least " + std::to_string(static_cast<int>(nearest));
        state.SkipWithError(("the map " + source.name + " has no two cells of one free region " + apart +
                             " cells apart to plan between")
                                .c_str());
        return;
    }

    std::vector<double> gameUs, astarUs, gameCells, astarCells, ratios, waypoints;
    double falseNoPath = 0;
    double blockedLegs = 0;
    for (auto _ : state) {
        for (const request& r : requests) {
            gameUs.push_back(time_us([&] {
                finder.plan_path(centre(r.startX), centre(r.startY), centre(r.goalX), centre(r.goalY));
            }));
            const bool straight = clear_walk(finder, r.startX, r.startY, r.goalX, r.goalY);
            gameCells.push_back(straight ? 0.0 : static_cast<double>(taken_cells(finder, *grid)));

            octile_astar::outcome best;
            astarUs.push_back(time_us([&] { best = astar.search(r.startX, r.startY, r.goalX, r.goalY); }));
            astarCells.push_back(static_cast<double>(best.touched));

            blockedLegs += static_cast<double>(blocked_legs(finder, r));
            const std::vector<waypoint>& points = finder.get_waypoints();
            waypoints.push_back(static_cast<double>(points.size()));
            if (points.empty())
                falseNoPath += best.found ? 1 : 0;
            else if (best.found && best.cost > 0)
                ratios.push_back(route_length(r, points) / best.cost);
        }
    }
    const double within = static_cast<double>(std::count_if(ratios.begin(), ratios.end(),
                                                            [](double ratio) { return ratio <= 1.05; }));
    const double gameP50 = percentile(gameUs, 0.5);
    const double gameP99 = percentile(gameUs, 0.99);
    const double astarP50 = percentile(astarUs, 0.5);
    const double astarP99 = percentile(astarUs, 0.99);
    state.counters["pairs"] = static_cast<double>(requests.size());
    state.counters["game_p50_us"] = gameP50;
    state.counters["game_p99_us"] = gameP99;
    state.counters["astar_p50_us"] = astarP50;
    state.counters["astar_p99_us"] = astarP99;
    state.counters["p50_ratio"] = astarP50 > 0 ? gameP50 / astarP50 : 0;
    state.counters["p99_ratio"] = astarP99 > 0 ? gameP99 / astarP99 : 0;
    state.counters["game_cells"] = mean(gameCells);
    state.counters["astar_cells"] = mean(astarCells);
    state.counters["false_no_path"] = falseNoPath;
    state.counters["len_mean"] = mean(ratios);
    state.counters["len_max"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    state.counters["within_5pct"] = ratios.empty() ? 0 : within / static_cast<double>(ratios.size());
    state.counters["waypoints"] = mean(waypoints);
    state.counters["blocked_legs"] = blockedLegs;
}

void register_map(const map_source& source) {
    struct kind {
        const char* name;
        double nearest;
        double farthest;
    };
    for (const kind& k : {kind{"short", 8, 32}, kind{"medium", 32, 96}, kind{"cross_map", 128, 1e9}})
        benchmark::RegisterBenchmark((source.name + "/" + k.name).c_str(), compare, source, k.nearest, k.farthest)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    const std::string option = "--maps=";
    std::optional<fs::path> folder;
    int kept = 1;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        if (argument.rfind(option, 0) == 0)
            folder = argument.substr(option.size());
        else
            argv[kept++] = argv[k];
    }
    argc = kept;
    if (folder) {
        std::vector<fs::path> files;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(*folder, error))
            if (entry.path().extension() == ".map")
                files.push_back(entry.path());
        if (files.empty()) {
            std::fprintf(stderr, "No grid-map files (*.map) in %s\n", folder->string().c_str());
            return 1;
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files)
            register_map({file.filename().string(), [file](std::string& why) { return read_map(file, why); }});
        benchmark::AddCustomContext("maps", "the grid-map files of " + folder->string());
    } else {
        for (const std::int32_t side : {256, 512}) {
            const auto seed = static_cast<std::uint32_t>(side);
            const std::string size = "_" + std::to_string(side);
            register_map({"rooms" + size, [=](std::string&) { return map_maker(side, seed).rooms_and_corridors(); }});
            register_map({"caves" + size, [=](std::string&) { return map_maker(side, seed).open_caves(); }});
            register_map({"maze" + size, [=](std::string&) { return map_maker(side, seed).maze(); }});
        }
        benchmark::AddCustomContext("maps", "made by this program (rooms and corridors, open caves, a maze; 256 and "
                                            "512 cells a side); give --maps=<folder> to read grid-map files");
    }
    return run_benchmarks(argc, argv);
}
