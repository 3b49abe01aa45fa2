// The headless game of the world tests, built into this program too rather than written twice.
#include "../world/simworld.cpp"
