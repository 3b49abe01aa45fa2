#pragma once
// What the game frame asks of the interface shown over it: the view, the box selection carried
// out unit by unit, and the drawing over the world. The interface is a higher layer; its
// gameinterface implements this and installs how to find the one shown when it is made.

#include "platform/surface.h"

class bitmap;
class unit;
template <class T>
class thingptrlist;

class frameinterface {
public:
    virtual ~frameinterface() = default;

    virtual platform::rect get_view_rect() const = 0;
    virtual thingptrlist<unit>& get_selection() = 0;
    virtual void clear_selection(thingptrlist<unit>& units) = 0;
    virtual void set_selection_count(int count) = 0;
    virtual void sort_selection() = 0;
    // The drag box in screen pixels, and the request to select with it, cleared by taking it.
    virtual platform::rect get_drag_rect() const = 0;
    virtual bool take_box_select() = 0;
    virtual bool draw(bitmap& surface, int elapsed_ms) = 0;
    virtual void draw_selection_circles(bitmap& surface) = 0;
};

// The interface shown (the globals' interface), as the interface layer finds it; null when
// none is, or when no interface was ever made.
frameinterface* shown_interface();
void set_shown_interface_finder(frameinterface* (*finder)());
