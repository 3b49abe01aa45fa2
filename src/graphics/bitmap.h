#pragma once
// One image on a surface of its own or shared with other bitmaps: loaded from a BMP file,
// created blank, or sharing another bitmap's surface. It blits with clipping and an optional
// source colour key, fills, reads and writes pixels, draws outlines and the flattened circle
// under units, and recolours the marked pixels of unit graphics in a player's colour.
//
// Surfaces are shared by reference count: a copy made by assignment draws into the same
// pixels, copy_from makes an independent picture.

#include "graphics/rgb.h"
#include "platform/surface.h"

#include <cstdint>
#include <string>

class bitmap {
public:
    // The pixels of a locked bitmap: pixel (x, y) is pixels[y * pitch + x].
    struct lockedview {
        std::uint32_t* pixels = nullptr;
        int pitch = 0;
        int width = 0;
        int height = 0;
    };

    bitmap() = default;
    bitmap(const bitmap& other);
    // Shares other's surface (and its colour key); the copy has no file to reload from.
    bitmap& operator=(const bitmap& other);
    ~bitmap() = default;

    // Takes surface (null makes the bitmap empty); the bitmap no longer has a file.
    void set_surface(platform::surface_ptr surface);
    const platform::surface_ptr& get_surface() const { return m_surface; }

    // A new black surface of that size; on failure the bitmap is empty.
    bool create(int width, int height);
    // Replaces the picture with the BMP file's; on failure the bitmap stays as it was.
    bool load(const std::string& file);
    // Reads the file the picture came from again, into the same surface when the size is
    // unchanged so that bitmaps sharing it see the pixels too. False without a file.
    bool reload();
    // Drops the surface (the display is going away), keeping the file name for reload.
    void release_surface();
    bool has_surface() const { return m_surface != nullptr; }
    // Brings back a lost surface and reloads its picture. True when nothing was lost; false
    // once for a lost surface that has no file to reload from.
    bool restore();

    bool set_trans_color(rgb colour);
    bool clear(rgb colour);
    // Copies source (all of this bitmap when null) to dest at (x, y), clipped to both
    // bitmaps, skipping key-coloured pixels when keyed. True also when nothing lies inside.
    bool blit(bitmap& dest, int x, int y, const platform::rect* source = nullptr);
    // Makes this an independent copy of other's pixels and colour key (empty when other is).
    // other is only read, so a lost other is not restored here and the copy fails.
    bool copy_from(const bitmap& other);

    // Locking again while locked only fills view again.
    bool lock(lockedview& view);
    bool unlock();
    rgb get_pixel(int x, int y);
    void set_pixel(int x, int y, rgb colour);
    // For loops under one lock: writes nothing when not locked or outside the bitmap.
    void set_pixel_locked(int x, int y, rgb colour, const lockedview& view);
    // Outline from (x, y) to (x + w, y + h), corners included.
    void draw_rect(int x, int y, int w, int h, rgb colour);
    void draw_rect_filled(int x, int y, int w, int h, rgb colour);
    // The ring drawn on the ground under a unit: a circle flattened to 0.766 of its height,
    // two pixels thick.
    bool draw_flat_circle(int centre_x, int centre_y, int radius, rgb colour);
    // A one-pixel circle (midpoint), clipped to the bitmap.
    void draw_circle(int centre_x, int centre_y, int radius, rgb colour);
    // Recolours the player-colour pixels (blue equal to red, green different) with tint,
    // scaled by their blue intensity.
    void colorize(rgb tint);
    // Writes a 32-bit BMP file that load reads back.
    bool save(const std::string& path);

    int get_width() const { return m_width; }
    int get_height() const { return m_height; }
    bool is_keyed() const { return m_keyed; }
    bool is_locked() const { return m_locked; }
    rgb get_tint() const { return m_tint; }
    const std::string& get_file_name() const { return m_file_name; }

private:
    bool copy_to(bitmap& dest, int x, int y, const platform::rect& area, bool keyed) const;
    void fill_area(long long left, long long top, long long right, long long bottom, rgb colour);

    platform::surface_ptr m_surface;
    int m_width = 0;
    int m_height = 0;
    bool m_keyed = false;
    std::string m_file_name;
    rgb m_tint;
    bool m_locked = false;
};
