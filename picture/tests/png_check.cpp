// png_check FILE WIDTH HEIGHT: exit 0 when FILE is a PNG of WIDTH x HEIGHT pixels that
// shows something: at least 1% of its pixels not the background's colour (that of the
// top-left corner) and at least three colours. Otherwise exit 1, saying why.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: png_check FILE WIDTH HEIGHT\n");
        return 2;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1])) {
        std::printf("%s is no PNG: %s\n", argv[1], image.message);
        return 1;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::printf("%s cannot be read: %s\n", argv[1], image.message);
        return 1;
    }
    unsigned width = std::strtoul(argv[2], nullptr, 10),
             height = std::strtoul(argv[3], nullptr, 10);
    if (image.width != width || image.height != height) {
        std::printf("%s is %u x %u, not %u x %u\n", argv[1], image.width, image.height, width,
                    height);
        return 1;
    }
    std::set<unsigned> colours;
    size_t drawn = 0, count = size_t(width) * height;
    auto colour_at = [&](size_t k) {
        return unsigned(pixels[3 * k]) << 16 | unsigned(pixels[3 * k + 1]) << 8 | pixels[3 * k + 2];
    };
    unsigned background = colour_at(0);
    for (size_t k = 0; k < count; ++k) {
        unsigned c = colour_at(k);
        drawn += c != background;
        if (colours.size() < 1000) colours.insert(c);
    }
    std::printf("%s: %u x %u, %zu of %zu pixels drawn, %zu colours or more\n", argv[1], width,
                height, drawn, count, colours.size());
    if (drawn * 100 < count || colours.size() < 3) {
        std::printf("%s looks blank\n", argv[1]);
        return 1;
    }
    return 0;
}
