#pragma once

// The clock every animation of the game and the editor runs on: frames advance by elapsed
// time at a rate, and the part of a frame left over is carried to the next call, so a slow
// frame rate does not slow the animation down.
struct frameclock {
    int frame = 0;
    int remainder = 0;  // milliseconds x fps left over from the last advance, below 1000
    int fps = 0;
    int loops = -1;     // loops left to play; negative plays for ever

    // Passing the last frame wraps to the first and uses up a loop.
    void advance(int elapsed_ms, int frames);
};
