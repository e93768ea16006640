// Pictures of the windows as PNG files, for the README, the tests and the user's records.
#pragma once

#include <string>

namespace zarnia {

class Window;

// Writes width × height RGBA pixels (rows from the bottom, as OpenGL reads them) as an RGB PNG
// file, complete or not at all (a temporary name is renamed at the end); false when it cannot be
// written.
bool writePng(const std::string& path, int width, int height, const unsigned char* rgba);
// The window's back buffer (what its last drawing left) as a PNG file.
bool saveWindowPicture(Window& window, const std::string& path);

}  // namespace zarnia
