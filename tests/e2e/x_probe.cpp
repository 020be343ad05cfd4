// x_probe - looks at the screen of an X server the way a viewer would, for the
// end-to-end tests.
//
//   x_probe shot FILE            the whole screen as a binary PPM
//   x_probe close WINDOW         asks the window to close, as a window manager's
//                                close button does (WM_DELETE_WINDOW)
//   x_probe lit FILE X Y W H     the share of non-black pixels in a rectangle
//   x_probe diff A B X Y W H     the share of pixels that differ between two shots
//   x_probe count FILE X Y W H R G B   how many pixels have exactly that colour
//   x_probe crop FILE OUT        the intro's 320 x 240 pixels of a shot as a PPM,
//                                each read from its whole block: a block that is
//                                not one colour (a blurred or misplaced picture)
//                                is an error
//   x_probe lit_box FILE X Y W H  the smallest box holding every non-black pixel
//                                of a rectangle of the screen (in its own
//                                pixels, not the intro's) as "X Y W H", or
//                                "none"
//   x_probe still FILE X Y W H MS   waits up to MS milliseconds for the rectangle
//                                to stand still between two shots in a row, at
//                                least half lit and not one flat colour, and
//                                writes that shot
//
// Rectangles are given in the intro's 320 x 240 pixels; they are mapped onto
// the screen the way the intro scales itself: the largest whole multiple that
// fits, centred. Each pixel of the intro is read at the centre of its block.
// Options before the command place the intro elsewhere, for a display that
// does not scale it (a shrunken virtual desktop at the screen's corner):
//
//   --at X Y                     the intro's top-left pixel is screen pixel (X, Y)
//   --scale K                    each intro pixel is a K x K block
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

static bool read_shot(const char* path, Shot* shot) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    int maxval = 0;
    bool ok = std::fscanf(file, "P6 %d %d %d", &shot->width, &shot->height, &maxval) == 3 && maxval == 255 &&
              std::fgetc(file) != EOF && shot->width > 0 && shot->height > 0;
    if (ok) {
        shot->rgb.resize(size_t(shot->width) * shot->height * 3);
        ok = std::fread(shot->rgb.data(), 1, shot->rgb.size(), file) == shot->rgb.size();
    }
    std::fclose(file);
    return ok;
}

// Where the intro sits on the screen; negative or 0 means fitted and centred.
struct Placement {
    int left = -1, top = -1, scale = 0;
};
static Placement placement;

// The intro's top-left corner and scale on a screen of the given size.
static void intro_area(int width, int height, int* left, int* top, int* scale) {
    *scale = placement.scale > 0 ? placement.scale : std::min(width / 320, height / 240);
    if (*scale < 1) *scale = 1;
    *left = placement.left >= 0 ? placement.left : (width - 320 * *scale) / 2;
    *top = placement.top >= 0 ? placement.top : (height - 240 * *scale) / 2;
}

// The screen pixel at the centre of the intro's pixel (x, y).
static const unsigned char* intro_pixel(const Shot& shot, int x, int y) {
    int left, top, scale;
    intro_area(shot.width, shot.height, &left, &top, &scale);
    int sx = left + x * scale + scale / 2, sy = top + y * scale + scale / 2;
    if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) return nullptr;
    return &shot.rgb[(size_t(sy) * shot.width + sx) * 3];
}

// A screen-sized shot of which only the area (clipped to the screen; the
// whole screen when width is 0) is read; the rest stays black.
static bool grab_screen(Display* display, Shot* shot, int left = 0, int top = 0, int width = 0, int height = 0) {
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    if (width == 0) left = 0, top = 0, width = attributes.width, height = attributes.height;
    if (left < 0) width += left, left = 0;
    if (top < 0) height += top, top = 0;
    width = std::min(width, attributes.width - left), height = std::min(height, attributes.height - top);
    if (width <= 0 || height <= 0) return false;
    XImage* image = XGetImage(display, root, left, top, width, height, AllPlanes, ZPixmap);
    if (!image) return false;
    shot->width = attributes.width;
    shot->height = attributes.height;
    shot->rgb.assign(size_t(shot->width) * shot->height * 3, 0);
    // The usual 32-bit little-endian layout is read directly: XGetPixel per
    // pixel makes a shot slow enough to miss a short-lived picture.
    bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                  image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int y = 0; y < height; y++) {
        const unsigned char* line = reinterpret_cast<const unsigned char*>(image->data) + size_t(y) * image->bytes_per_line;
        unsigned char* row = &shot->rgb[(size_t(top + y) * shot->width + left) * 3];
        for (int x = 0; x < width; x++) {
            if (direct) {
                row[x * 3 + 0] = line[x * 4 + 2];
                row[x * 3 + 1] = line[x * 4 + 1];
                row[x * 3 + 2] = line[x * 4 + 0];
                continue;
            }
            unsigned long p = XGetPixel(image, x, y);
            row[x * 3 + 0] = (p >> 16) & 0xFF;
            row[x * 3 + 1] = (p >> 8) & 0xFF;
            row[x * 3 + 2] = p & 0xFF;
        }
    }
    XDestroyImage(image);
    return true;
}

// A binary PPM, written beside the target and renamed, so a reader never
// sees half a file.
static bool write_shot(const char* path, const Shot& shot) {
    std::string temp = std::string(path) + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    bool ok = file != nullptr;
    if (ok) {
        std::fprintf(file, "P6 %d %d 255\n", shot.width, shot.height);
        ok = std::fwrite(shot.rgb.data(), 1, shot.rgb.size(), file) == shot.rgb.size();
        ok = std::fclose(file) == 0 && ok;
    }
    if (!ok || std::rename(temp.c_str(), path) != 0) {
        std::fprintf(stderr, "x_probe: cannot write %s\n", path);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// The intro's pixels out of a screen shot; false (after saying where) when a
// block of the scaled picture is not one colour or lies off the screen.
static bool crop_intro(const Shot& shot, Shot* out) {
    int left, top, scale;
    intro_area(shot.width, shot.height, &left, &top, &scale);
    if (left < 0 || top < 0 || left + 320 * scale > shot.width || top + 240 * scale > shot.height) {
        std::fprintf(stderr, "x_probe: the intro's %dx%d picture at (%d, %d) does not fit the %dx%d screen\n",
                     320 * scale, 240 * scale, left, top, shot.width, shot.height);
        return false;
    }
    out->width = 320, out->height = 240;
    out->rgb.resize(320 * 240 * 3);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            const unsigned char* p = &shot.rgb[(size_t(top + y * scale) * shot.width + left + x * scale) * 3];
            for (int dy = 0; dy < scale; dy++)
                for (int dx = 0; dx < scale; dx++) {
                    const unsigned char* q = p + (size_t(dy) * shot.width + dx) * 3;
                    if (std::memcmp(p, q, 3) == 0) continue;
                    std::fprintf(stderr, "x_probe: the intro's pixel (%d, %d) is not one colour on the screen "
                                 "(%d,%d,%d at (%d, %d), %d,%d,%d at (%d, %d))\n", x, y, p[0], p[1], p[2],
                                 left + x * scale, top + y * scale, q[0], q[1], q[2], left + x * scale + dx,
                                 top + y * scale + dy);
                    return false;
                }
            std::memcpy(&out->rgb[(size_t(y) * 320 + x) * 3], p, 3);
        }
    return true;
}

static Display* open_display() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) std::fprintf(stderr, "x_probe: cannot open the display\n");
    return display;
}

static int take_shot(const char* path) {
    Display* display = open_display();
    if (!display) return 1;
    Shot shot;
    bool grabbed = grab_screen(display, &shot);
    XCloseDisplay(display);
    if (!grabbed) return std::fprintf(stderr, "x_probe: cannot read the screen\n"), 1;
    return write_shot(path, shot) ? 0 : 1;
}

// Shots one after another until two in a row agree inside the rectangle, at
// least half of it is lit and it is not all one colour (a bare desktop); the
// second is written, black outside the intro's area. A picture that lasts
// only a fraction of a second is caught this way, where separate shots,
// each opening the display anew, may miss it.
static int wait_still(const char* path, const int* rect, long limit_ms) {
    Display* display = open_display();
    if (!display) return 1;
    // Only the intro's area is read: a quarter of the screen or less when it
    // is not scaled up, so the shots come that much faster.
    XWindowAttributes attributes;
    XGetWindowAttributes(display, DefaultRootWindow(display), &attributes);
    int left, top, scale;
    intro_area(attributes.width, attributes.height, &left, &top, &scale);
    Shot previous, current;
    bool have_previous = false, found = false;
    long shots = 0;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (!grab_screen(display, &current, left, top, 320 * scale, 240 * scale)) break;
        shots++;
        long lit = 0, same = 0;
        bool flat = true;
        const unsigned char* first = intro_pixel(current, rect[0], rect[1]);
        for (int y = rect[1]; y < rect[1] + rect[3]; y++)
            for (int x = rect[0]; x < rect[0] + rect[2]; x++) {
                const unsigned char* p = intro_pixel(current, x, y);
                if (!p) continue;
                lit += (p[0] | p[1] | p[2]) != 0;
                flat = flat && first && std::memcmp(p, first, 3) == 0;
                const unsigned char* q = have_previous && previous.width == current.width ? intro_pixel(previous, x, y) : nullptr;
                same += q && std::memcmp(p, q, 3) == 0;
            }
        long area = long(rect[2]) * rect[3];
        if (same == area && lit * 2 >= area && !flat) {
            found = true;
            break;
        }
        std::swap(previous, current);
        have_previous = true;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 > limit_ms) break;
    }
    XCloseDisplay(display);
    if (!found) return std::fprintf(stderr, "x_probe: no still picture in %ld shots\n", shots), 1;
    return write_shot(path, current) ? 0 : 1;
}

static int close_window(const char* id_text) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_probe: cannot open the display\n");
        return 1;
    }
    Window window = Window(std::strtoul(id_text, nullptr, 0));
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}

static bool parse_rect(char** argv, int* rect) {
    for (int i = 0; i < 4; i++) rect[i] = std::atoi(argv[i]);
    return rect[0] >= 0 && rect[1] >= 0 && rect[2] > 0 && rect[3] > 0 && rect[0] + rect[2] <= 320 && rect[1] + rect[3] <= 240;
}

int main(int argc, char** argv) {
    // Placement options come first; the command and its arguments follow.
    while (argc > 1 && argv[1][0] == '-' && argv[1][1] == '-') {
        std::string option = argv[1];
        if (option == "--at" && argc > 3) {
            placement.left = std::max(0, std::atoi(argv[2]));
            placement.top = std::max(0, std::atoi(argv[3]));
            argv += 3, argc -= 3;
        } else if (option == "--scale" && argc > 2 && std::atoi(argv[2]) > 0) {
            placement.scale = std::atoi(argv[2]);
            argv += 2, argc -= 2;
        } else {
            std::fprintf(stderr, "x_probe: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "shot" && argc == 3) return take_shot(argv[2]);
    if (command == "close" && argc == 3) return close_window(argv[2]);
    if (command == "crop" && argc == 4) {
        Shot shot, intro;
        if (!read_shot(argv[2], &shot)) return std::fprintf(stderr, "x_probe: cannot read %s\n", argv[2]), 1;
        return crop_intro(shot, &intro) && write_shot(argv[3], intro) ? 0 : 1;
    }
    if (command == "lit_box" && argc == 7) {
        Shot shot;
        if (!read_shot(argv[2], &shot)) return std::fprintf(stderr, "x_probe: cannot read %s\n", argv[2]), 1;
        int left = std::max(0, std::atoi(argv[3])), top = std::max(0, std::atoi(argv[4]));
        int right = std::min(shot.width, left + std::atoi(argv[5])), bottom = std::min(shot.height, top + std::atoi(argv[6]));
        int x0 = right, y0 = bottom, x1 = -1, y1 = -1;
        for (int y = top; y < bottom; y++)
            for (int x = left; x < right; x++) {
                const unsigned char* p = &shot.rgb[(size_t(y) * shot.width + x) * 3];
                if (!(p[0] | p[1] | p[2])) continue;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        if (x1 < 0) return std::printf("none\n"), 0;
        std::printf("%d %d %d %d\n", x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        return 0;
    }
    int rect[4];
    if (command == "still" && argc == 8 && parse_rect(argv + 3, rect)) return wait_still(argv[2], rect, std::atol(argv[7]));
    if (command == "lit" && argc == 7 && parse_rect(argv + 3, rect)) {
        Shot shot;
        if (!read_shot(argv[2], &shot)) return std::fprintf(stderr, "x_probe: cannot read %s\n", argv[2]), 1;
        long lit = 0;
        for (int y = rect[1]; y < rect[1] + rect[3]; y++)
            for (int x = rect[0]; x < rect[0] + rect[2]; x++) {
                const unsigned char* p = intro_pixel(shot, x, y);
                lit += p && (p[0] | p[1] | p[2]);
            }
        std::printf("%.4f\n", double(lit) / (rect[2] * rect[3]));
        return 0;
    }
    if (command == "diff" && argc == 8 && parse_rect(argv + 4, rect)) {
        Shot a, b;
        if (!read_shot(argv[2], &a) || !read_shot(argv[3], &b) || a.width != b.width || a.height != b.height)
            return std::fprintf(stderr, "x_probe: cannot compare %s and %s\n", argv[2], argv[3]), 1;
        long differ = 0;
        for (int y = rect[1]; y < rect[1] + rect[3]; y++)
            for (int x = rect[0]; x < rect[0] + rect[2]; x++) {
                const unsigned char* p = intro_pixel(a, x, y);
                const unsigned char* q = intro_pixel(b, x, y);
                differ += p && q && std::memcmp(p, q, 3) != 0;
            }
        std::printf("%.4f\n", double(differ) / (rect[2] * rect[3]));
        return 0;
    }
    if (command == "count" && argc == 10 && parse_rect(argv + 3, rect)) {
        Shot shot;
        if (!read_shot(argv[2], &shot)) return std::fprintf(stderr, "x_probe: cannot read %s\n", argv[2]), 1;
        int r = std::atoi(argv[7]), g = std::atoi(argv[8]), b = std::atoi(argv[9]);
        long count = 0;
        for (int y = rect[1]; y < rect[1] + rect[3]; y++)
            for (int x = rect[0]; x < rect[0] + rect[2]; x++) {
                const unsigned char* p = intro_pixel(shot, x, y);
                count += p && p[0] == r && p[1] == g && p[2] == b;
            }
        std::printf("%ld\n", count);
        return 0;
    }
    std::fprintf(stderr,
                 "usage: x_probe [--at X Y] [--scale K] shot FILE | close WINDOW | crop FILE OUT | lit FILE X Y W H | diff A B X Y W H | count FILE X Y W H R G B | lit_box FILE X Y W H | still FILE X Y W H MS\n");
    return 2;
}
