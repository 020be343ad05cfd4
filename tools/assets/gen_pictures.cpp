// gen_pictures - draws the intro's pictures and writes them as BMP files.
//
// Usage: gen_pictures OUT_FOLDER [FONT_FOLDER]
// Writes texture.bmp, logo.bmp, lens.bmp, rahmen.bmp, herz.bmp, fps.bmp and
// icon.bmp into OUT_FOLDER. (The scroller's text is assets/scroller.txt, which
// the build draws into its picture.) Text comes from the DejaVu fonts in
// FONT_FOLDER (Debian's fonts-dejavu-core place by default). The output
// depends on nothing else: run twice, it writes the same bytes.
#include <cstdio>

#include "tools/assets/pictures/pictures.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: gen_pictures OUT_FOLDER [FONT_FOLDER]\n");
        return 2;
    }
    std::string folder = argv[1];
    if (argc == 3) font_folder = argv[2];
    if (!fonts_start()) return 1;
    bool (*const makers[])(const std::string&) = {make_texture, make_logo, make_lens, make_rahmen,
                                                  make_herz,    make_fps,  make_icon};
    bool ok = true;
    for (auto make : makers)
        if (!make(folder)) {
            ok = false;
            break;
        }
    fonts_stop();
    return ok ? 0 : 1;
}
