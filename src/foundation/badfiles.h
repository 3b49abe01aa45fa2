#pragma once
// Game files that are missing or damaged, noted where the loading finds them (on any thread)
// so that the client can name them to the player; a picture that cannot be read otherwise
// only leaves a hole in the screen.

#include <string>
#include <vector>

// Notes the file with why (may be empty); a file already noted is not noted again.
void report_bad_file(const std::string& path, const std::string& why);
// The files noted since the last call, in the order they were found.
std::vector<std::string> take_bad_files();
