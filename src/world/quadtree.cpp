#include "world/quadtree.h"

#include "world/unit.h"

#include <algorithm>

namespace {

bool is_power_of_two_from_2(int side) { return side >= 2 && (side & (side - 1)) == 0; }

} // namespace

bool quadtree::init(int width, int height, int minimum_side) {
    clear();
    if (!is_power_of_two_from_2(width) || !is_power_of_two_from_2(height) || minimum_side < 1)
        return false;
    int levels = 1;
    for (int side = std::min(width, height) / 2; side >= minimum_side; side /= 2)
        ++levels;
    const int leaves_per_side = 1 << (levels - 1);

    std::lock_guard guard(m_lock);
    m_width = width;
    m_height = height;
    m_levels = levels;
    m_leafWidth = width / leaves_per_side;
    m_leafHeight = height / leaves_per_side;
    m_leavesAcross = leaves_per_side;
    m_leaves.resize(static_cast<std::size_t>(leaves_per_side) * static_cast<std::size_t>(leaves_per_side));
    return true;
}

void quadtree::clear() {
    std::lock_guard guard(m_lock);
    m_leaves.clear();
    m_records.clear();
    m_freeSlots.clear();
    m_width = 0;
    m_height = 0;
    m_levels = 0;
    m_leafWidth = 0;
    m_leafHeight = 0;
    m_leavesAcross = 0;
}

std::size_t quadtree::leaf_of(int cell_x, int cell_y) const {
    const int column = std::clamp(cell_x, 0, m_width - 1) / m_leafWidth;
    const int row = std::clamp(cell_y, 0, m_height - 1) / m_leafHeight;
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_leavesAcross) + static_cast<std::size_t>(column);
}

bool quadtree::add(unit* member, std::uint32_t* slot) {
    if (member == nullptr)
        return false;
    std::lock_guard guard(m_lock);
    if (!is_built())
        return false;
    std::uint32_t taken = 0;
    if (m_freeSlots.empty()) {
        taken = static_cast<std::uint32_t>(m_records.size());
        m_records.push_back(member->scan_record());
    } else {
        taken = m_freeSlots.back();
        m_freeSlots.pop_back();
        m_records[taken] = member->scan_record();
    }
    m_leaves[leaf_of(member->get_cell_x(), member->get_cell_y())].push_back(taken);
    if (slot != nullptr)
        *slot = taken;
    return true;
}

bool quadtree::take_out(std::vector<std::uint32_t>& leaf, const unit* member, std::uint32_t* slot) {
    auto found = std::find_if(leaf.begin(), leaf.end(), [&](std::uint32_t at) { return m_records[at].member == member; });
    if (found == leaf.end())
        return false;
    *slot = *found;
    leaf.erase(found);
    return true;
}

bool quadtree::move(unit* member, int old_cell_x, int old_cell_y) {
    if (member == nullptr)
        return false;
    std::lock_guard guard(m_lock);
    if (!is_built())
        return false;
    const std::size_t from = leaf_of(old_cell_x, old_cell_y);
    const std::size_t to = leaf_of(member->get_cell_x(), member->get_cell_y());
    if (from == to)
        return true;
    std::uint32_t slot = 0;
    if (!take_out(m_leaves[from], member, &slot))
        return false;
    m_leaves[to].push_back(slot);
    return true;
}

bool quadtree::remove(const unit* member) {
    if (member == nullptr)
        return false;
    std::lock_guard guard(m_lock);
    if (!is_built())
        return false;
    std::uint32_t slot = 0;
    if (!take_out(m_leaves[leaf_of(member->get_cell_x(), member->get_cell_y())], member, &slot))
        return false;
    m_records[slot] = scanrecord{};
    m_freeSlots.push_back(slot);
    return true;
}

void quadtree::refresh(const scanrecord& fresh, std::uint32_t slot) {
    // No lock: a unit's fields change only under the global lock, as do its scans and every
    // add that could move the records.
    if (slot < m_records.size() && m_records[slot].member == fresh.member && fresh.member != nullptr)
        m_records[slot] = fresh;
}

template <typename Visit>
void quadtree::visit_square(int x, int y, int radius, Visit visit) const {
    if (!is_built() || radius < 0)
        return;
    // Work in 64 bits: a centre near the int limits must not wrap around.
    auto first_cell = [radius](int centre) { return static_cast<int>(std::max<long long>(0LL + centre - radius, 0)); };
    auto last_cell = [radius](int centre, int side) {
        return static_cast<int>(std::min<long long>(0LL + centre + radius, side - 1));
    };
    const int left = first_cell(x);
    const int top = first_cell(y);
    const int right = last_cell(x, m_width);
    const int bottom = last_cell(y, m_height);
    if (left > right || top > bottom)
        return;
    for (int row = top / m_leafHeight; row <= bottom / m_leafHeight; ++row) {
        for (int column = left / m_leafWidth; column <= right / m_leafWidth; ++column) {
            const std::vector<std::uint32_t>& leaf =
                m_leaves[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_leavesAcross) +
                         static_cast<std::size_t>(column)];
            for (std::uint32_t slot : leaf)
                visit(m_records[slot]);
        }
    }
}

void quadtree::get_units_in_square(int x, int y, int radius, std::vector<unit*>& out) const {
    out.clear();
    std::lock_guard guard(m_lock);
    visit_square(x, y, radius, [&out](const scanrecord& record) { out.push_back(record.member); });
}

void quadtree::get_records_in_square(int x, int y, int radius, std::vector<scanrecord>& out) const {
    out.clear();
    std::lock_guard guard(m_lock);
    visit_square(x, y, radius, [&out](const scanrecord& record) { out.push_back(record); });
}
