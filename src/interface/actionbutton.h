#pragma once
// A command button of the in-game panel: the interface command it stands for and the help
// line shown above it while the cursor rests on it.

#include "interface/button.h"
#include "interface/tooltip.h"

class actionbutton : public button {
public:
    bool init(const char* image, int command, int directions, int frames, int fps);
    // The button, and its tooltip 15 pixels above it when highlighted.
    void draw(bitmap& surface, bool highlighted) override;
    int get_command() const { return m_command; }
    tooltip& get_tooltip() { return m_tooltip; }

private:
    int m_command = 0;
    tooltip m_tooltip;
};
