// bmp_write.cpp - writes the pictures as uncompressed Windows BMP files (4, 8
// and 24 bits per pixel, bottom-up), and builds the 256-colour palettes of the
// 8-bit ones: median cut over the picture's colours, refined by a few rounds
// of nearest-centre averaging, every step in a fixed order.
#include <algorithm>
#include <cstdio>
#include <map>

#include "tools/assets/pictures/pictures.h"

// Float channels are rounded to bytes by to_byte(), and each writer builds a whole file in memory,
// headers from bmp_start() and then padded rows, before save() puts it on disk. Only write_bmp8
// has to find its palette: it counts the distinct packed colours, then runs median_cut, refine and
// use_every_entry in that order, each working on the centres the step before left. No state
// outlives a call, and ties fall to the lower colour value or the lower index, so equal pixels
// give equal bytes.
uint8_t to_byte(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }

// Red sits in bits 16 to 23, so put32, which writes the low byte first, produces the byte order of
// a BMP palette entry.
static uint32_t pack(const Rgb& c) { return (uint32_t(to_byte(c.r)) << 16) | (uint32_t(to_byte(c.g)) << 8) | to_byte(c.b); }
static int red_of(uint32_t c) { return int(c >> 16) & 0xFF; }
static int green_of(uint32_t c) { return int(c >> 8) & 0xFF; }
static int blue_of(uint32_t c) { return int(c) & 0xFF; }
static int channel_of(uint32_t c, int channel) { return channel == 0 ? red_of(c) : channel == 1 ? green_of(c) : blue_of(c); }

// Shifting the bytes out gives BMP's little-endian order whatever the host's own order is.
static void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
static void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}

// File header, info header and palette; the rows follow.
static std::vector<uint8_t> bmp_start(int width, int height, int bits, const std::vector<uint32_t>& palette) {
    // Rows are padded to whole 32-bit words: 170 pixels of 4 bits are 680 bits, which round up to
    // 22 words or 88 bytes. The writers repeat this formula for their rows, and the two must agree
    // or the sizes in the header are wrong.
    size_t row_bytes = (size_t(width) * bits + 31) / 32 * 4;
    // File header 14 bytes, info header 40: pixels start at 54 without a palette, at 118 with 16
    // colours and at 1078 with 256.
    uint32_t pixel_offset = 14 + 40 + uint32_t(palette.size()) * 4;
    uint32_t image_bytes = uint32_t(row_bytes * height);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, pixel_offset + image_bytes);
    put32(out, 0);
    put32(out, pixel_offset);
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height)); // positive: rows bottom-up
    put16(out, 1);
    put16(out, uint32_t(bits));
    put32(out, 0); // no compression
    put32(out, image_bytes);
    put32(out, 2835); // 72 dots per inch
    put32(out, 2835);
    // Zero stands for the full 2^bits entries, so a 4-bit palette must hold exactly 16 colours and
    // an 8-bit one 256.
    put32(out, 0); // every palette entry is used
    put32(out, 0);
    for (uint32_t c : palette) put32(out, c); // blue, green, red, 0
    return out;
}

// Written under a temporary name and renamed, so a file is whole or absent.
static bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string temp = path + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "gen_pictures: cannot write %s\n", temp.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered bytes may reach the disk only here.
    ok = (std::fclose(file) == 0) && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "gen_pictures: cannot write %s\n", path.c_str());
        std::remove(temp.c_str());
    }
    return ok;
}

// Checks no sizes itself: indices must hold width * height entries, top row first. write_bmp4
// tests this before it calls.
std::vector<uint8_t> bmp4_bytes(int width, int height, const std::vector<uint8_t>& indices,
                                const std::vector<uint32_t>& palette) {
    std::vector<uint8_t> out = bmp_start(width, height, 4, palette);
    size_t row_bytes = (size_t(width) * 4 + 31) / 32 * 4;
    for (int y = height - 1; y >= 0; y--) {
        std::vector<uint8_t> row(row_bytes, 0);
        for (int x = 0; x < width; x++) {
            // Only the low four bits count, so an index of 17 becomes 1 instead of spilling into
            // the neighbouring pixel.
            uint8_t index = indices[size_t(y) * width + x] & 0x0F;
            // The left pixel of a pair takes the high half of the byte: indices 2 and 1 give 0x21.
            row[x / 2] |= (x & 1) ? index : uint8_t(index << 4);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool write_bmp4(const std::string& path, int width, int height, const std::vector<uint8_t>& indices,
                const std::vector<uint32_t>& palette) {
    if (palette.size() != 16 || indices.size() != size_t(width) * height) {
        std::fprintf(stderr, "gen_pictures: %s: a 4-bit picture needs 16 colours and one index per pixel\n", path.c_str());
        return false;
    }
    return save(path, bmp4_bytes(width, height, indices, palette));
}

bool write_bmp24(const std::string& path, const Canvas& canvas) {
    std::vector<uint8_t> out = bmp_start(canvas.width, canvas.height, 24, {});
    size_t row_bytes = (size_t(canvas.width) * 24 + 31) / 32 * 4;
    for (int y = canvas.height - 1; y >= 0; y--) {
        std::vector<uint8_t> row(row_bytes, 0);
        for (int x = 0; x < canvas.width; x++) {
            const Rgb& c = canvas.pixels[size_t(y) * canvas.width + x];
            // BMP stores a 24-bit pixel blue first.
            row[x * 3 + 0] = to_byte(c.b);
            row[x * 3 + 1] = to_byte(c.g);
            row[x * 3 + 2] = to_byte(c.r);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return save(path, out);
}

// ---------------------------------------------------------------------------
// Palette of an 8-bit picture

struct ColorCount {
    uint32_t color;
    uint32_t count;
};

// Squared distance with green weighted most and blue least. It is only compared, so no root is
// needed; it is 0 only for equal colours, which use_every_entry relies on. The largest value, 9 *
// 255 * 255 = 585225, fits a 32-bit long.
static long distance(uint32_t a, uint32_t b) {
    long dr = red_of(a) - red_of(b), dg = green_of(a) - green_of(b), db = blue_of(a) - blue_of(b);
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// Median cut: split the box with the widest channel range (weighted by its
// pixel count) at its pixel median, until there are `wanted` boxes.
static std::vector<uint32_t> median_cut(std::vector<ColorCount> colors, size_t wanted) {
    struct Box {
        // A half-open range of `colors`. The boxes never overlap, so sorting inside one leaves the
        // others intact.
        size_t begin, end;
    };
    std::vector<Box> boxes = {{0, colors.size()}};
    while (boxes.size() < wanted) {
        long best_score = 0;
        size_t best = 0;
        int best_channel = 0;
        for (size_t i = 0; i < boxes.size(); i++) {
            // A box with a single colour cannot be split.
            if (boxes[i].end - boxes[i].begin < 2) continue;
            uint64_t pixels = 0;
            for (int channel = 0; channel < 3; channel++) {
                int lo = 255, hi = 0;
                for (size_t n = boxes[i].begin; n < boxes[i].end; n++) {
                    lo = std::min(lo, channel_of(colors[n].color, channel));
                    hi = std::max(hi, channel_of(colors[n].color, channel));
                }
                // The pixel total is the same for all three channels, so it is summed once, before
                // the first score needs it.
                if (channel == 0)
                    for (size_t n = boxes[i].begin; n < boxes[i].end; n++) pixels += colors[n].count;
                // A range of 10 over 640 pixels scores 100 * (1 + 10) = 1100. The cap on pixels
                // keeps the score at or below 65025 * 16385, which fits a 32-bit long.
                long score = long(hi - lo) * long(hi - lo) * long(1 + std::min<uint64_t>(pixels, 1u << 20) / 64);
                if (score > best_score) {
                    best_score = score;
                    best = i;
                    best_channel = channel;
                }
            }
        }
        // The colours are distinct, so a box of two or more has a range above 0 in some channel. A
        // best score of 0 therefore means every box is down to one colour, and fewer than `wanted`
        // centres come back.
        if (best_score == 0) break;
        Box box = boxes[best];
        std::sort(colors.begin() + long(box.begin), colors.begin() + long(box.end),
                  [&](const ColorCount& a, const ColorCount& b) {
                      int ca = channel_of(a.color, best_channel), cb = channel_of(b.color, best_channel);
                      // Falling back to the whole colour value leaves no ties, so std::sort, which
                      // is not stable, still has just one possible result.
                      return ca != cb ? ca < cb : a.color < b.color;
                  });
        uint64_t total = 0, run = 0;
        for (size_t n = box.begin; n < box.end; n++) total += colors[n].count;
        size_t split = box.begin + 1;
        // Stopping before the last colour keeps the right half from being empty: counts 1, 1, 8
        // split after the second, although only 2 of 10 pixels lie to the left.
        for (size_t n = box.begin; n < box.end - 1; n++) {
            run += colors[n].count;
            split = n + 1;
            if (run * 2 >= total) break;
        }
        boxes[best] = {box.begin, split};
        boxes.push_back({split, box.end});
    }
    std::vector<uint32_t> centres;
    for (const Box& box : boxes) {
        double r = 0, g = 0, b = 0, n = 0;
        for (size_t i = box.begin; i < box.end; i++) {
            r += double(red_of(colors[i].color)) * colors[i].count;
            g += double(green_of(colors[i].color)) * colors[i].count;
            b += double(blue_of(colors[i].color)) * colors[i].count;
            n += colors[i].count;
        }
        // Each box holds at least one counted colour, so n is not 0. The centre is the mean
        // weighted by pixels, rounded to the nearest byte.
        centres.push_back((uint32_t(r / n + 0.5) << 16) | (uint32_t(g / n + 0.5) << 8) | uint32_t(b / n + 0.5));
    }
    return centres;
}

static size_t nearest(uint32_t color, const std::vector<uint32_t>& centres) {
    size_t best = 0;
    // Needs at least one centre.
    long best_distance = distance(color, centres[0]);
    for (size_t i = 1; i < centres.size(); i++) {
        long d = distance(color, centres[i]);
        // The strict comparison keeps the lowest index on a tie, so a centre that repeats an
        // earlier one is never picked.
        if (d < best_distance) best_distance = d, best = i;
    }
    return best;
}

// A few rounds of moving every centre to the mean of the colours nearest to it.
static void refine(const std::vector<ColorCount>& colors, std::vector<uint32_t>& centres, int rounds) {
    for (int round = 0; round < rounds; round++) {
        // Four sums per centre: red, green and blue weighted by count, then the pixel total. The
        // centres move only after all colours are assigned, so one round judges every colour by
        // the same set.
        std::vector<double> sum(centres.size() * 4, 0.0);
        for (const ColorCount& c : colors) {
            size_t i = nearest(c.color, centres);
            sum[i * 4 + 0] += double(red_of(c.color)) * c.count;
            sum[i * 4 + 1] += double(green_of(c.color)) * c.count;
            sum[i * 4 + 2] += double(blue_of(c.color)) * c.count;
            sum[i * 4 + 3] += c.count;
        }
        for (size_t i = 0; i < centres.size(); i++) {
            double n = sum[i * 4 + 3];
            // A centre nobody picked stays where it is, which also avoids a division by zero;
            // use_every_entry may move it later.
            if (n == 0) continue;
            centres[i] = (uint32_t(sum[i * 4] / n + 0.5) << 16) | (uint32_t(sum[i * 4 + 1] / n + 0.5) << 8) |
                         uint32_t(sum[i * 4 + 2] / n + 0.5);
        }
    }
}

// Gives every palette entry work: an entry that no colour picks, or that
// repeats an earlier one, moves to the colour served worst so far.
static void use_every_entry(const std::vector<ColorCount>& colors, std::vector<uint32_t>& centres) {
    // Each round moves at most one entry and then assigns all colours afresh, since a move can
    // take users from other entries. The round count bounds the work.
    for (size_t round = 0; round < centres.size(); round++) {
        std::vector<uint32_t> users(centres.size(), 0);
        long worst_distance = -1;
        uint32_t worst = 0;
        for (const ColorCount& c : colors) {
            size_t i = nearest(c.color, centres);
            users[i]++;
            long d = distance(c.color, centres[i]);
            if (d > worst_distance) worst_distance = d, worst = c.color;
        }
        size_t idle = centres.size();
        for (size_t i = 0; i < centres.size() && idle == centres.size(); i++) {
            if (users[i] == 0) idle = i;
            for (size_t j = 0; j < i && idle == centres.size(); j++)
                if (centres[j] == centres[i]) idle = i;
        }
        // A worst distance of 0 means every colour already has its exact entry, so moving an idle
        // one would gain nothing.
        if (idle == centres.size() || worst_distance <= 0) return;
        centres[idle] = worst;
    }
}

bool write_bmp8(const std::string& path, const Canvas& canvas, bool keep_black) {
    std::map<uint32_t, uint32_t> histogram;
    for (const Rgb& p : canvas.pixels) {
        uint32_t c = pack(p);
        // Exact black has entry 0 to itself here, and leaving it out of the counts keeps a large
        // black background from pulling the other centres towards it.
        if (keep_black && c == 0) continue;
        histogram[c]++;
    }
    std::vector<ColorCount> colors;
    for (const auto& entry : histogram) colors.push_back({entry.first, entry.second});

    size_t first = keep_black ? 1 : 0;
    std::vector<uint32_t> centres;
    // With keep_black an all-black picture leaves no colours, and median_cut would then divide by
    // zero.
    if (!colors.empty()) {
        centres = median_cut(colors, 256 - first);
        refine(colors, centres, 6);
        use_every_entry(colors, centres);
        // A black entry would turn visible pixels transparent.
        if (keep_black)
            for (uint32_t& c : centres)
                if (c == 0) c = 0x010101;
    }
    std::vector<uint32_t> palette(256, 0);
    for (size_t i = 0; i < centres.size(); i++) palette[first + i] = centres[i];

    std::map<uint32_t, uint8_t> index_of;
    if (keep_black) index_of[0] = 0;
    // One search per distinct colour instead of one per pixel. The highest index is 1 + 254 or 0 +
    // 255, so it fits a byte.
    for (const ColorCount& c : colors) index_of[c.color] = uint8_t(first + nearest(c.color, centres));

    std::vector<uint8_t> out = bmp_start(canvas.width, canvas.height, 8, palette);
    size_t row_bytes = (size_t(canvas.width) * 8 + 31) / 32 * 4;
    for (int y = canvas.height - 1; y >= 0; y--) {
        std::vector<uint8_t> row(row_bytes, 0);
        // Every packed pixel has an entry by now: it was either counted above or is the reserved
        // black.
        for (int x = 0; x < canvas.width; x++) row[x] = index_of[pack(canvas.pixels[size_t(y) * canvas.width + x])];
        out.insert(out.end(), row.begin(), row.end());
    }
    return save(path, out);
}
