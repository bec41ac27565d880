// The program's resources: the icons and pointers the stand-in brings along
// (drawn from shapes at the size asked for, so that mini icons stay sharp),
// and the pictures an executable carries behind its image.
#include "gpi_internal.h"
#include "gpi_resfile.h"
#include "pmwin.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>

namespace gpi {

namespace {

// ---- Shapes, drawn in a 32-unit square, y growing downwards ----------------

using Inside = std::function<bool(double x, double y)>;

// Four planes of n x n values from 0 to 1, zero at first and so fully transparent. Shapes are
// given in 32 units whatever n is, and put() maps pels to units, so one set of coordinates serves
// all sizes.
struct Canvas {
    int n;
    std::vector<double> r, g, b, a;
    // The later planes take their size from r, so r has to stay declared ahead of them.
    explicit Canvas(int size) : n(size), r(size_t(size) * size), g(r.size()), b(r.size()), a(r.size()) {}
    // One pel in units.
    double pel() const { return 32.0 / n; }
    // Lays `rgb` over the canvas wherever `inside` holds, 4 x 4 samples a pel.
    void put(uint32_t rgb, const Inside& inside) {
        double cr = (rgb >> 16 & 0xFF) / 255.0, cg = (rgb >> 8 & 0xFF) / 255.0, cb = (rgb & 0xFF) / 255.0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Samples sit at the centres of a 4 x 4 grid inside the pel. At n = 16 a pel is 2
                // units wide, and pel 0 is sampled at 0.25, 0.75, 1.25 and 1.75. The hit count
                // over 16 is the coverage, which smooths the edges.
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        hits += inside((x + (sx + 0.5) / 4) * pel(), (y + (sy + 0.5) / 4) * pel());
                if (!hits) continue;
                double c = hits / 16.0;
                size_t i = size_t(y) * n + x;
                r[i] = cr * c + r[i] * (1 - c);
                g[i] = cg * c + g[i] * (1 - c);
                b[i] = cb * c + b[i] * (1 - c);
                // Coverage builds up with each layer: two shapes that each cover half of a pel
                // give 0.5 + 0.5 * 0.5 = 0.75. Full coverage replaces what was there, so the order
                // of put() calls decides what lies on top.
                a[i] = c + a[i] * (1 - c);
            }
    }
    IconImage done(int hot_x = 0, int hot_y = 0) const {
        IconImage out;
        out.color = display::Image(n, n);
        out.alpha.resize(size_t(n) * n);
        for (size_t i = 0; i < out.alpha.size(); ++i) {
            // Clamping keeps each channel within 8 bits, so that none spills into its neighbour
            // when the three are packed together.
            auto v = [](double c) { return uint32_t(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
            out.color.pixels[i] = v(r[i]) << 16 | v(g[i]) << 8 | v(b[i]);
            out.alpha[i] = uint8_t(v(a[i]));
        }
        // The hot spot is passed in units and scaled to pels, so 16 becomes 10 in a 20-pel
        // picture.
        out.hot_x = hot_x * n / 32;
        out.hot_y = hot_y * n / 32;
        return out;
    }
};

// The left and top edges belong to the shape, the right and bottom ones do not, so rectangles that
// touch share no sample.
Inside rect(double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}
Inside disc(double cx, double cy, double radius) {
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < radius * radius; };
}
// A stroke from a to b with round ends.
Inside stroke(double ax, double ay, double bx, double by, double width) {
    return [=](double x, double y) {
        double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
        // Projects the point onto the segment; len is the squared length. Clamping t to the ends
        // gives the round caps, and a stroke of zero length becomes a disc instead of dividing by
        // zero.
        double t = len > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len, 0.0, 1.0) : 0;
        double px = ax + t * dx - x, py = ay + t * dy - y;
        return px * px + py * py < width * width / 4;
    };
}
Inside polygon(std::vector<std::pair<double, double>> pts) {
    return [pts = std::move(pts)](double x, double y) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            auto [xi, yi] = pts[i];
            auto [xj, yj] = pts[j];
            // Even-odd rule: each edge crossed to the right of the point flips the answer. The
            // first test holds only if the edge's ends differ in y, so the division cannot be by
            // zero.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
}
// A shape with a one-pel outline of `edge` around a fill of `fill`.
void outlined(Canvas& c, uint32_t edge, uint32_t fill, const std::function<Inside(double grow)>& shape) {
    // The grown shape goes down first and the fill covers all but its rim. Growth is one pel in
    // units, 1 at n = 32 and 2 at n = 16, so the outline stays one pel wide at every size.
    c.put(edge, shape(c.pel()));
    c.put(fill, shape(0));
}

IconImage folder(int n) {
    Canvas c(n);
    double p = c.pel();
    // The tab is drawn before the body, whose outline then covers the tab's lower edge. Swapping
    // the two calls would leave the tab lying across the body.
    outlined(c, 0x705000, 0xD8A820, [](double g) { return rect(3 - g, 5 - g, 14 + g, 10 + g); });
    outlined(c, 0x705000, 0xE8B830, [](double g) { return rect(3 - g, 8 - g, 29 + g, 27 + g); });
    // The front flap, lighter, with its top edge lit.
    c.put(0xFFD860, rect(3, 12, 29, 27));
    c.put(0xFFF0A0, rect(3, 12, 29, 12 + p));
    return c.done();
}

IconImage file(int n) {
    Canvas c(n);
    double p = c.pel();
    auto page = [](double g) {
        // The cut corner runs at 45 degrees. Moving that edge out by g shifts its ends by about
        // 0.41 g along the sides, hence the factor 0.4, which keeps the outline even there.
        return polygon({{7 - g, 3 - g}, {20 + g * 0.4, 3 - g}, {26 + g, 9 - g * 0.4}, {26 + g, 29 + g}, {7 - g, 29 + g}});
    };
    outlined(c, 0x404040, 0xFFFFFF, page);
    c.put(0x404040, polygon({{20, 3}, {20, 9}, {26, 9}}));
    // The light triangle is inset so that a dark rim remains. At n = 16, where p is 2, all three
    // points fall on (22,7), so nothing is drawn and the fold stays dark.
    c.put(0xD0D0D0, polygon({{20 + p, 3 + 2 * p}, {20 + p, 9 - p}, {26 - 2 * p, 9 - p}}));
    // Each text line is at least one pel thick, so it does not fade to a faint grey at small
    // sizes: 2 units at n = 16, but 1.2 at n = 32.
    for (double y = 13; y < 27; y += 4) c.put(0x8080A0, rect(10, y, 23, y + std::max(p, 1.2)));
    return c.done();
}

IconImage program(int n) {
    Canvas c(n);
    outlined(c, 0x000000, 0xFFFFFF, [](double g) { return rect(3 - g, 5 - g, 29 + g, 27 + g); });
    c.put(0x000080, rect(3, 5, 29, 11));
    c.put(0xCCCCCC, rect(5, 14, 27, 25));
    return c.done();
}

// The message box icons: a sign with a white or black mark.
IconImage information(int n) {
    Canvas c(n);
    outlined(c, 0x102860, 0x2858C8, [](double g) { return disc(16, 16, 14 + g); });
    c.put(0xFFFFFF, disc(16, 9, 2.4));
    c.put(0xFFFFFF, stroke(16, 14.5, 16, 24, 3.6));
    return c.done();
}

IconImage question(int n) {
    Canvas c(n);
    outlined(c, 0x0C4030, 0x1C8060, [](double g) { return disc(16, 16, 14 + g); });
    const double cx = 16, cy = 12, rad = 5;
    c.put(0xFFFFFF, [=](double x, double y) {
        // As y grows downwards, angles run clockwise from the right and 90 points down. The ring
        // is left open from 80 to 170 degrees, its lower left, to form the hook.
        double d = std::hypot(x - cx, y - cy), ang = std::atan2(y - cy, x - cx) * 180 / M_PI;
        return std::fabs(d - rad) < 1.8 && !(ang > 80 && ang < 170);
    });
    // The stem starts at the ring's cut end at 80 degrees, so the angle here has to match the one
    // in the gap test above.
    c.put(0xFFFFFF, stroke(cx + rad * std::cos(80 * M_PI / 180), cy + rad * std::sin(80 * M_PI / 180), 16, 19.5, 3.4));
    c.put(0xFFFFFF, disc(16, 24.5, 2.1));
    return c.done();
}

IconImage warning(int n) {
    Canvas c(n);
    // The corners move by more than g because the sides slant; with g alone the outline would be
    // thinner along the sides than at the base.
    outlined(c, 0x604800, 0xF8D020, [](double g) { return polygon({{16, 2 - 1.6 * g}, {30 + 1.6 * g, 28 + g}, {2 - 1.6 * g, 28 + g}}); });
    c.put(0x000000, stroke(16, 10, 16, 19.5, 3.6));
    c.put(0x000000, disc(16, 24, 2.1));
    return c.done();
}

IconImage error(int n) {
    Canvas c(n);
    outlined(c, 0x600000, 0xD02020, [](double g) { return disc(16, 16, 14 + g); });
    c.put(0xFFFFFF, stroke(10.5, 10.5, 21.5, 21.5, 4));
    c.put(0xFFFFFF, stroke(21.5, 10.5, 10.5, 21.5, 4));
    return c.done();
}

// ---- Pointers: black marks with a white halo --------------------------------

IconImage arrow(int n) {
    // X is a black pel, o a white one and a blank stays transparent. Rows may differ in length,
    // since the loop stops at each string's end.
    static const char* art[] = {
        "X",          "XX",          "XoX",      "XooX",      "XoooX",    "XooooX",    "XoooooX",
        "XooooooX",   "XoooooooX",   "XooooooooX", "XoooooXXXXX", "XooXooX", "XoX XooX", "XX  XooX",
        "X    XooX",  "     XooX",   "      XooX", "      XooX", "       XX",
    };
    Canvas c(n);
    // The arrow has two sizes only: full from 32 pels up and half below that. Larger pictures keep
    // it in the top left corner, where its tip is the hot spot.
    double scale = n >= 32 ? 1 : 0.5;
    for (int y = 0; y < int(std::size(art)); ++y)
        for (int x = 0; art[y][x]; ++x) {
            char ch = art[y][x];
            if (ch == ' ') continue;
            int px = int(x * scale), py = int(y * scale);
            if (px >= n || py >= n) continue;
            size_t i = size_t(py) * n + px;
            double v = ch == 'X' ? 0 : 1;
            // At half size up to four cells fall on one pel. White never replaces a pel already
            // set, while black always does, so the black outline wins in either order.
            if (scale < 1 && c.a[i] > 0 && v > 0) continue;  // halving keeps the outline
            c.r[i] = c.g[i] = c.b[i] = v;
            c.a[i] = 1;
        }
    return c.done(0, 0);
}

// A pointer made of strokes, each with a halo two pels wider.
IconImage strokes(int n, const std::vector<std::array<double, 5>>& parts, int hot_x, int hot_y) {
    Canvas c(n);
    // All halos are laid down before any black stroke. In a single loop, the halo of a later
    // stroke would cut through the earlier ones where they meet.
    for (auto& s : parts) c.put(0xFFFFFF, stroke(s[0], s[1], s[2], s[3], s[4] + 2 * c.pel()));
    for (auto& s : parts) c.put(0x000000, stroke(s[0], s[1], s[2], s[3], s[4]));
    return c.done(hot_x, hot_y);
}

// A double-headed arrow along a line through the centre.
std::vector<std::array<double, 5>> double_arrow(double dx, double dy) {
    // The direction must have length 1. For (1, 0) the shaft runs from (5,16) to (27,16), and the
    // barbs at the left end go to (9,20) and (9,12), leaning back towards the centre.
    double ax = 16 - 11 * dx, ay = 16 - 11 * dy, bx = 16 + 11 * dx, by = 16 + 11 * dy;
    double px = -dy, py = dx, h = 4;
    return {{ax, ay, bx, by, 2},
            {ax, ay, ax + h * (dx + px), ay + h * (dy + py), 2},
            {ax, ay, ax + h * (dx - px), ay + h * (dy - py), 2},
            {bx, by, bx - h * (dx + px), by - h * (dy + py), 2},
            {bx, by, bx - h * (dx - px), by - h * (dy - py), 2}};
}

// Draws the picture afresh on each call and shares no state, so it needs no lock. An unknown
// number returns false and leaves out untouched.
bool builtin_system(LONG sptr, int n, IconImage& out) {
    // Gives the diagonal directions length 1, so those arrows are as long as the level and upright
    // ones.
    const double d = std::sqrt(0.5);
    switch (sptr) {
    case SPTR_ARROW: out = arrow(n); return true;
    case SPTR_TEXT:
        out = strokes(n, {{16, 6, 16, 26, 2}, {12, 5, 20, 5, 2}, {12, 27, 20, 27, 2}}, 16, 16);
        return true;
    case SPTR_WAIT: {
        Canvas c(n);
        outlined(c, 0x000000, 0xFFFFFF, [](double g) { return disc(16, 16, 12 + g); });
        c.put(0x000000, stroke(16, 16, 16, 8, 2));
        c.put(0x000000, stroke(16, 16, 21, 19, 2));
        out = c.done(16, 16);
        return true;
    }
    case SPTR_SIZEWE: out = strokes(n, double_arrow(1, 0), 16, 16); return true;
    case SPTR_SIZENS: out = strokes(n, double_arrow(0, 1), 16, 16); return true;
    case SPTR_SIZENWSE: out = strokes(n, double_arrow(d, d), 16, 16); return true;
    case SPTR_SIZENESW: out = strokes(n, double_arrow(d, -d), 16, 16); return true;
    case SPTR_SIZE:
    case SPTR_MOVE: {
        auto a = double_arrow(1, 0), b = double_arrow(0, 1);
        // Both arrows go into one list so that strokes() can lay all their halos before the black
        // lines; drawn one after the other, the second halo would break the first arrow at the
        // crossing.
        a.insert(a.end(), b.begin(), b.end());
        out = strokes(n, a, 16, 16);
        return true;
    }
    case SPTR_ILLEGAL: {
        Canvas c(n);
        c.put(0xFFFFFF, disc(16, 16, 13.5));
        c.put(0xC00000, [](double x, double y) {
            double r = std::hypot(x - 16, y - 16);
            return r > 9.5 && r < 12.5;
        });
        c.put(0xC00000, stroke(9.5, 9.5, 22.5, 22.5, 3));
        out = c.done(16, 16);
        return true;
    }
    case SPTR_APPICON:
    case SPTR_PROGRAM: out = program(n); return true;
    case SPTR_ICONINFORMATION: out = information(n); return true;
    case SPTR_ICONQUESTION: out = question(n); return true;
    case SPTR_ICONERROR: out = error(n); return true;
    case SPTR_ICONWARNING: out = warning(n); return true;
    case SPTR_FILE:
    case SPTR_MULTFILE: out = file(n); return true;
    case SPTR_FOLDER: out = folder(n); return true;
    default: return false;
    }
}

// ---- The executable's own resources ------------------------------------------

struct ResourceStore {
    // Means that a load was tried, not that it succeeded. On Linux the default path below leads to
    // the running executable itself.
    bool loaded = false;
    std::string path = "/proc/self/exe";
    std::vector<resfile::Entry> entries;
};
ResourceStore& store() {
    static ResourceStore s;
    return s;
}

void load_store() {
    ResourceStore& s = store();
    if (s.loaded) return;
    // Set before the file is opened, so a missing or damaged file is tried once and not again at
    // every lookup. Only gpi_set_resource_file() clears it.
    s.loaded = true;
    s.entries.clear();
    if (s.path.empty()) return;
    // Opening at the end makes tellg() return the file size, from which the trailer and the
    // section are located backwards.
    std::ifstream in(s.path, std::ios::binary | std::ios::ate);
    if (!in) return;
    std::streamoff size = in.tellg();
    if (size < std::streamoff(resfile::kTrailer)) return;
    uint8_t trailer[resfile::kTrailer];
    in.seekg(size - std::streamoff(sizeof trailer));
    if (!in.read(reinterpret_cast<char*>(trailer), sizeof trailer)) return;
    size_t section = resfile::section_size(trailer, sizeof trailer);
    // The size comes from the file itself, so it is checked against the real length before memory
    // is allocated and before the seek, which would otherwise go below zero.
    if (!section || std::streamoff(section) > size) return;
    std::vector<uint8_t> bytes(section);
    in.seekg(size - std::streamoff(section));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(section))) return;
    std::string why;
    if (!resfile::parse(bytes.data(), bytes.size(), s.entries, &why))
        std::fprintf(stderr, "%s: damaged resources: %s\n", s.path.c_str(), why.c_str());
}

// Loads the resources on first use; with duplicate ids the first entry wins. The pointer leads
// into the store's vector and is good only until the next reload, so the caller should hold
// gpi_lock() while using it.
const resfile::Entry* find_entry(uint32_t type, ULONG id) {
    load_store();
    for (const auto& e : store().entries)
        if (e.type == type && e.id == id) return &e;
    return nullptr;
}

// Nearest-pel scaling of a picture and its opacity to n x n.
IconImage scaled(const display::Image& img, const std::vector<uint8_t>& alpha, int n) {
    IconImage out;
    out.color = display::Image(n, n);
    out.alpha.resize(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Maps each target pel to a source pel, in 64 bits to keep the product in range. From
            // 32 pels to 16, column 5 reads column 10. Width and height scale separately, so a
            // picture that is not square gets stretched.
            int sx = int(int64_t(x) * img.width / n), sy = int(int64_t(y) * img.height / n);
            out.color.at(x, y) = img.at(sx, sy);
            out.alpha[size_t(y) * n + x] = alpha[size_t(sy) * img.width + sx];
        }
    return out;
}

constexpr ULONG kFolderIcon = 3810;

}  // namespace

bool executable_bitmap(ULONG id, display::Image& out) {
    const resfile::Entry* e = find_entry(resfile::Bitmap, id);
    // A missing entry and a picture that cannot be decoded both give false.
    return e && display::decode_picture(e->data.data(), e->data.size(), out);
}

}  // namespace gpi

using namespace gpi;

void gpi_set_resource_file(const std::string& host_path) {
    Guard g(gpi_lock());
    store().path = host_path;
    // The new file is not opened here; the next lookup reads it and drops the old entries. An
    // empty path leaves the program without resources.
    store().loaded = false;
}

bool gpi_system_icon(LONG sptr, int size, IconImage& out) {
    // A size of 0 would divide by zero in Canvas::pel(). The upper limit bounds the work, as one
    // shape at 256 pels already takes over a million samples.
    if (size < 1 || size > 256) return false;
    return builtin_system(sptr, size, out);
}

bool gpi_load_icon_resource(HMODULE module, ULONG id, int size, IconImage& out) {
    // Only the program's own resources can be served, so a handle to any other module is refused.
    if (module != NULLHANDLE || size < 1 || size > 256) return false;
    {
        Guard g(gpi_lock());
        // The executable's own picture comes first. If it is missing or cannot be decoded, control
        // falls through to the built-in folder below, by which time the lock has been released.
        if (const resfile::Entry* e = find_entry(resfile::Icon, id)) {
            display::Image img;
            std::vector<uint8_t> alpha;
            if (display::decode_picture(e->data.data(), e->data.size(), img, nullptr, &alpha)) {
                out = scaled(img, alpha, size);
                return true;
            }
        }
    }
    if (id == kFolderIcon) return builtin_system(SPTR_FOLDER, size, out);
    return false;
}

BOOL gpi_draw_icon(HPS hps, LONG x, LONG y, const IconImage& icon, bool halftone) {
    Guard g(gpi_lock());
    Ps* ps = find_ps(hps);
    if (!ps) return FALSE;
    Target t = target_of(*ps);
    // Without a surface there is nothing to draw, which counts as success and not as an error.
    if (!t) return TRUE;
    const display::Image& img = icon.color;
    // Opacity is looked up with the picture's own coordinates below, so both arrays must have the
    // same number of elements.
    if (icon.alpha.size() != img.pixels.size()) return FALSE;
    std::lock_guard<std::mutex> lock(t.surface->lock);
    for (int row = 0; row < img.height; ++row) {
        // Picture rows run downwards while y here grows upwards, so (x, y) is the lower left
        // corner. With y = 100 and a height of 32, row 0 lands on 131 and row 31 on 100.
        LONG wy = y + img.height - 1 - row;
        for (int col = 0; col < img.width; ++col) {
            LONG wx = x + col;
            if (!t.inside(wx, wy)) continue;
            // Neighbours in a row or column differ in parity, so this drops every other pel in a
            // checkerboard and the background shows through.
            if (halftone && ((t.x0 + wx + t.y0 + wy) & 1)) continue;
            uint32_t a = icon.alpha[size_t(row) * img.width + col];
            if (!a) continue;
            uint32_t* d = t.pixel(wx, wy);
            if (!d) continue;
            uint32_t s = img.at(col, row);
            if (a == 255) {
                *d = s;
                continue;
            }
            auto mix = [&](int shift) {
                uint32_t sv = s >> shift & 0xFF, dv = *d >> shift & 0xFF;
                // Adding 127 rounds to the nearest value instead of down. A source of 255 at
                // opacity 128 over 0 gives (32640 + 127) / 255 = 128.
                return ((sv * a + dv * (255 - a) + 127) / 255) << shift;
            };
            *d = mix(16) | mix(8) | mix(0);
        }
    }
    display::mark_dirty();
    return TRUE;
}
