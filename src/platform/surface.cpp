#include "platform/surface.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr std::uint32_t colour_bits = 0x00FFFFFFu;

// A block of pixels to copy: where it starts in memory, how far apart its rows are.
struct block {
    const std::uint32_t* pixels;
    int pitch;
};

void copy_rows(std::uint32_t* dest, int dest_pitch, block src, int width, int height) {
    const std::size_t row_bytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
    if (dest_pitch == width && src.pitch == width) {  // whole rows on both sides: one run
        std::memcpy(dest, src.pixels, row_bytes * static_cast<std::size_t>(height));
        return;
    }
    for (int y = 0; y < height; ++y)
        std::memcpy(dest + static_cast<std::ptrdiff_t>(y) * dest_pitch,
                    src.pixels + static_cast<std::ptrdiff_t>(y) * src.pitch, row_bytes);
}

// Written as a select rather than a branch so the compiler can vectorise the row.
void copy_rows_keyed(std::uint32_t* dest, int dest_pitch, block src, int width, int height, std::uint32_t key) {
    for (int y = 0; y < height; ++y) {
        std::uint32_t* out = dest + static_cast<std::ptrdiff_t>(y) * dest_pitch;
        const std::uint32_t* in = src.pixels + static_cast<std::ptrdiff_t>(y) * src.pitch;
        for (int x = 0; x < width; ++x)
            out[x] = ((in[x] ^ key) & colour_bits) != 0 ? in[x] : out[x];
    }
}

bool overlaps(const std::uint32_t* a_first, const std::uint32_t* a_last, const std::uint32_t* b_first,
              const std::uint32_t* b_last) {
    return a_first <= b_last && b_first <= a_last;
}

} // namespace

bool surface::fill(const rect& area, std::uint32_t pixel) {
    if (m_lost)
        return false;
    const int left = std::max(area.left, 0);
    const int top = std::max(area.top, 0);
    const int right = std::min(area.right, m_width);
    const int bottom = std::min(area.bottom, m_height);
    for (int y = top; y < bottom; ++y)
        std::fill(row(y) + left, row(y) + right, pixel);
    return true;
}

void surface::restore() {
    std::fill(m_pixels.begin(), m_pixels.end(), 0u);
    m_lost = false;
}

surface_ptr make_surface(int width, int height) {
    if (width < 1 || height < 1 || width > max_surface_side || height > max_surface_side ||
        static_cast<long long>(width) * height > max_surface_pixels)
        return nullptr;
    return std::make_shared<surface>(width, height);
}

bool blit(surface& dest, int dx, int dy, const surface& src, const rect& source_area, bool keyed) {
    if (dest.is_lost() || src.is_lost())
        return false;

    // In 64 bits: callers may pass any rectangle and position, and edges near the int
    // limits must not wrap while the two clips shift them.
    const long long shift_x = static_cast<long long>(dx) - source_area.left;
    const long long shift_y = static_cast<long long>(dy) - source_area.top;
    const long long left = std::max({0LL, static_cast<long long>(source_area.left), -shift_x});
    const long long top = std::max({0LL, static_cast<long long>(source_area.top), -shift_y});
    const long long right = std::min(
        {static_cast<long long>(src.width()), static_cast<long long>(source_area.right), dest.width() - shift_x});
    const long long bottom = std::min(
        {static_cast<long long>(src.height()), static_cast<long long>(source_area.bottom), dest.height() - shift_y});
    if (left >= right || top >= bottom)
        return true;

    const int width = static_cast<int>(right - left);
    const int height = static_cast<int>(bottom - top);
    std::uint32_t* out = dest.row(static_cast<int>(top + shift_y)) + (left + shift_x);
    block in{src.row(static_cast<int>(top)) + left, src.pitch()};

    // Blitting a surface onto itself: copy the source out first when the two areas share
    // memory, so no pixel is read after it has been overwritten.
    std::vector<std::uint32_t> copy;
    const std::ptrdiff_t last_offset = static_cast<std::ptrdiff_t>(height - 1) * src.pitch() + (width - 1);
    if (&dest == &src && overlaps(out, out + last_offset, in.pixels, in.pixels + last_offset)) {
        copy.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        copy_rows(copy.data(), width, in, width, height);
        in = block{copy.data(), width};
    }

    if (keyed && src.has_color_key())
        copy_rows_keyed(out, dest.pitch(), in, width, height, src.color_key());
    else
        copy_rows(out, dest.pitch(), in, width, height);
    return true;
}

} // namespace platform
