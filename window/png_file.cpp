/*
 * Reads a window's pixels through OpenGL and stores them with libpng. The RGBA buffer filled by
 * glReadPixels goes to the writer, which drops alpha and reverses the row order. Output gathers in
 * a side file that takes the final name only after a successful close.
 */
#include "window/png_file.h"

#include <GL/gl.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include "window/place.h"

namespace zarnia {

bool writePng(const std::string& path, int width, int height, const unsigned char* rgba) {
    if (width <= 0 || height <= 0) return false;
    std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = png && info;  // volatile: it lives across libpng's longjmp
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    // A libpng error in the block jumps back here with a nonzero value, so control lands in the
    // else branch and cleanup still runs.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // PNG rows run from the top.
        for (int y = height - 1; y >= 0; --y) {
            // With width 2, row 1 starts at byte 8.
            const unsigned char* from = rgba + static_cast<std::size_t>(y) * width * 4;
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) row[x * 3 + c] = from[x * 4 + c];
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose stands first so the file is closed even after a failure; it also reports buffered
    // data that could not be written.
    bool written = std::fclose(file) == 0 && ok;
    if (written) written = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!written) std::remove(temporary.c_str());
    return written;
}

bool saveWindowPicture(Window& window, const std::string& path) {
    ContextScope scope(&window);
    if (!scope.ok()) return false;
    // Four bytes per pixel: 3 × 2 needs 24.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(window.width) * window.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, window.width, window.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return writePng(path, window.width, window.height, rgba.data());
}

}  // namespace zarnia
