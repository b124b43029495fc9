// The replay trace: one JSON line per frame from the game's globals and the
// test kit's records, and a last line with the program's end.
#pragma once

#include <string>

namespace trace {

// The line for a frame that has just been flipped (frame = 0-based count).
std::string frameLine(int frame);
// The closing line after WinMain has returned.
std::string exitLine(int exitCode);

}  // namespace trace
