/*
 * Saves an RGB picture as a PNG and loads one back through libpng. Both directions lend libpng the
 * caller's error string, which the error handler fills before jumping back to the setjmp of the
 * function at work; that branch frees libpng's structs and returns false. Writing goes to a
 * temporary file that takes the final name only once complete, and reading brings pixels to RGBA
 * before dropping the alpha.
 */
#include "app/window/png.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "runtime/files.h"

namespace app {

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors by longjmp; the handler keeps the message for the caller.
void OnError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message;
    // libpng does not allow an error handler to return, so control has to leave by the jump.
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}
}  // namespace

bool WritePng(const std::string& path, const Picture& pic, std::string& error) {
    // The rows below point straight into rgb, so its length must match exactly: 10 x 4 needs 120
    // bytes. Widening to size_t first keeps the product out of int.
    if (pic.width <= 0 || pic.height <= 0 || pic.rgb.size() != size_t(pic.width) * pic.height * 3) {
        error = "the picture is empty";
        return false;
    }
    // Written to a new file beside it (never through a link) and renamed into place.
    std::string tmp;
    const int fd = runtime::CreateTemporaryBeside(path, tmp);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    File file(::fdopen(fd, "wb"));
    if (!file) {
        ::close(fd);
        ::unlink(tmp.c_str());
        error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        ::unlink(tmp.c_str());
        error = "libpng does not start";
        return false;
    }
    // Row pointers into the caller's pixels, with no copy made; the const_cast is there because
    // libpng's signature takes mutable rows.
    std::vector<png_bytep> rows(size_t(pic.height));
    for (int y = 0; y < pic.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(pic.rgb.data() + size_t(y) * pic.width * 3);
    // Returns 0 when first called; a later libpng error comes back here with a non-zero value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ::unlink(tmp.c_str());
        error = "cannot write " + path + ": " + error;
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(pic.width), png_uint_32(pic.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Below zlib's usual 6: quicker to write, for a somewhat larger file.
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    const bool written = std::fflush(file.get()) == 0;
    // release() keeps FileCloser from closing the file a second time, and closing by hand lets a
    // late write error be seen. It runs even if the flush failed.
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, Picture& pic, std::string& error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "libpng does not start";
        return false;
    }
    // Filled after setjmp, so kept off the stack frame that longjmp returns to.
    struct Buffers {
        std::vector<png_bytep> rows;
        std::vector<uint8_t> rgba;
    };
    // Set before setjmp and not reassigned, so the pointer still holds its value after a jump.
    const auto buf = std::make_unique<Buffers>();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + " is not a readable PNG: " + error;
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Everything to 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Gives pixels without alpha an opaque one, so each takes 4 bytes, as the buffer below
    // assumes.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    buf->rgba.resize(size_t(w) * h * 4);
    buf->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) buf->rows[y] = buf->rgba.data() + size_t(y) * w * 4;
    png_read_image(png, buf->rows.data());
    png_read_end(png, nullptr);
    // The caller's picture is first touched after this, so a failed read leaves it as it was.
    png_destroy_read_struct(&png, &info, nullptr);
    pic.width = int(w);
    pic.height = int(h);
    pic.rgb.resize(size_t(w) * h * 3);
    // Alpha is dropped without blending: pixel 2 copies bytes 8 to 10 into 6 to 8, however
    // transparent it is.
    for (size_t i = 0, n = size_t(w) * h; i < n; ++i)
        for (int c = 0; c < 3; ++c) pic.rgb[i * 3 + size_t(c)] = buf->rgba[i * 4 + size_t(c)];
    return true;
}

}  // namespace app
