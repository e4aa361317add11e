// Text textures: SDL_ttf renders a text once per (text, pixel size, weight, alignment); the texture
// stays in an LRU cache so a frame never renders text, it only looks it up.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "engine/RendererInternal.h"

namespace engine {
namespace render {
namespace {

constexpr const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Titles and numbers: a rounded face (Debian's fonts-comfortaa, OFL) when it is installed.
constexpr const char* kFontDisplay = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
constexpr size_t kMaxTexts = 320;
// Each open size holds a FreeType face, a HarfBuzz font with its own copies of the layout tables
// and a glyph cache, about 150 KB, and SDL_ttf shares none of them between sizes. A screen uses
// about a dozen sizes, so twelve stay open; a screen change may open a few again, about 0.4 ms
// each.
constexpr size_t kMaxFonts = 12;

struct FontEntry {
    int size;
    int face;  // 0 regular, 1 bold, 2 display
    TTF_Font* font;
    uint64_t lastUse;
};

// Entries and their texts come from a pool over storage set aside in the program image, so a text
// drawn for the first time reuses what an evicted one gave back instead of asking the heap.
struct TextEntry {
    using allocator_type = std::pmr::polymorphic_allocator<char>;
    explicit TextEntry(const allocator_type& alloc) : text(alloc) {}
    TextTexture tex;
    std::pmr::string text;
    int size = 0;
    int face = 0;
    int align = 0;
    size_t bytes = 0;  // of its texture
    uint64_t lastUse = 0;
};

bool gTtfReady = false;
bool gFontsMissing = false;
std::vector<FontEntry> gFonts;
// Room for every entry the cache holds with a text of a few lines; past it the heap serves.
alignas(std::max_align_t) std::byte gTextStorage[192 * 1024];
std::pmr::monotonic_buffer_resource gTextReserve{gTextStorage, sizeof gTextStorage};
std::pmr::unsynchronized_pool_resource gTextPool{&gTextReserve};
std::pmr::unordered_map<uint64_t, TextEntry> gTexts{&gTextPool};
size_t gTextBytes = 0;
uint64_t gUseCounter = 0;
uint64_t gFrameFirstUse = 0;  // entries used since then are in the frame being drawn

uint64_t HashText(const std::string& text, int size, int face, int align) {
    uint64_t h = 1469598103934665603ull;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    h ^= uint64_t(uint32_t(size)) * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t(uint32_t(face)) << 40) ^ (uint64_t(uint32_t(align)) << 48);
    return h * 1099511628211ull;
}

bool gDisplayChecked = false, gDisplayPresent = false;

TTF_Font* GetFont(int size, int face) {
    if (face == 2) {
        if (!gDisplayChecked) {
            gDisplayChecked = true;
            SDL_RWops* probe = SDL_RWFromFile(kFontDisplay, "rb");
            gDisplayPresent = probe != nullptr;
            if (probe) SDL_RWclose(probe);
            if (!gDisplayPresent)
                Log::Info(std::string("RENDER: [") + kFontDisplay + "] is not installed, titles use DejaVu");
        }
        if (!gDisplayPresent) face = 1;
    }
    for (auto& f : gFonts)
        if (f.size == size && f.face == face) {
            f.lastUse = ++gUseCounter;
            return f.font;
        }
    if (gFontsMissing) return nullptr;
    const char* path = face == 2 ? kFontDisplay : face == 1 ? kFontBold : kFontRegular;
    TTF_Font* font = TTF_OpenFont(path, size);
    if (!font) {
        Log::Error(std::string("RENDER: [") + path + "] could not be opened (" + TTF_GetError() +
                   "), texts are off");
        gFontsMissing = true;
        return nullptr;
    }
    if (gFonts.size() >= kMaxFonts) {
        auto oldest =
            std::min_element(gFonts.begin(), gFonts.end(),
                             [](const FontEntry& a, const FontEntry& b) { return a.lastUse < b.lastUse; });
        TTF_CloseFont(oldest->font);
        gFonts.erase(oldest);
    }
    gFonts.push_back({size, face, font, ++gUseCounter});
    return font;
}

// SDL_ttf's blended surfaces are white with the glyphs' coverage in alpha, so a text texture keeps
// only the coverage, one byte a texel, and is sampled as (1, 1, 1, coverage): the texels the
// shaders see are those of the four-channel image, in a quarter of the memory.
bool gOneChannel = true;

// Whether a surface is a 32-bit one whose every pixel is white with some alpha.
bool WhiteWithAlpha(const SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    if (!f || f->BytesPerPixel != 4 || !f->Amask || SDL_MUSTLOCK(s)) return false;
    const auto* bytes = static_cast<const uint8_t*>(s->pixels);
    const uint32_t white = f->Rmask | f->Gmask | f->Bmask;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            uint32_t p = 0;
            std::memcpy(&p, bytes + size_t(y) * size_t(s->pitch) + size_t(x) * 4, 4);
            if ((p & white) != white) return false;
        }
    return true;
}

// Packs the alpha of a WhiteWithAlpha surface into its own pixels, one byte a texel with no row
// padding: each byte lands at or before the pixel it comes from, which is read first.
void PackCoverage(SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    auto* bytes = static_cast<uint8_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            uint32_t p = 0;
            std::memcpy(&p, bytes + size_t(y) * size_t(s->pitch) + size_t(x) * 4, 4);
            bytes[size_t(y) * size_t(s->w) + size_t(x)] = uint8_t((p & f->Amask) >> f->Ashift);
        }
}

void SetCoverageSwizzle(bool coverage) {
    static const GLint kCoverage[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    static const GLint kColour[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, coverage ? kCoverage : kColour);
}

bool RenderText(TextEntry& e) {
    TTF_Font* font = GetFont(e.size, e.face);
    if (!font) return false;
    TTF_SetFontWrappedAlign(font, e.align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : e.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                 : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Color white{255, 255, 255, 255};
    // Wrap length 0: lines break only at '\n'.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, e.text.c_str(), white, 0);
    if (!s) {
        Log::Warning("RENDER: [" + std::string(std::string_view(e.text).substr(0, 40)) +
                     "] text could not be rendered: " + TTF_GetError());
        return false;
    }
    const bool coverage = gOneChannel && WhiteWithAlpha(s);
    SDL_Surface* image = s;
    if (coverage) {
        PackCoverage(s);
    } else {
        image = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!image) return false;
    }
    ++TextureGeneration();
    if (!e.tex.id) glGenTextures(1, &e.tex.id);
    glBindTexture(GL_TEXTURE_2D, e.tex.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (coverage) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, image->w, image->h, 0, GL_RED, GL_UNSIGNED_BYTE, image->pixels);
    } else {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, image->pitch / 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->w, image->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image->pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    SetCoverageSwizzle(coverage);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    e.tex.width = image->w;
    e.tex.height = image->h;
    e.tex.lines = 1 + int(std::count(e.text.begin(), e.text.end(), '\n'));
    e.bytes = size_t(image->w) * size_t(image->h) * (coverage ? 1 : 4);
    SDL_FreeSurface(image);
    return true;
}

// Numbers change all the time (score, gems, timers, combos): they draw glyph by glyph from one
// atlas per pixel size and face, so a changed number renders nothing and allocates nothing.
constexpr char kAtlasChars[] = "0123456789+-x,.:%/ ";
constexpr size_t kMaxAtlases = 12;
constexpr int kAtlasGap = 2;  // transparent texels between cells: linear filtering does not bleed

struct AtlasGlyph {
    bool present = false;
    int x = 0, w = 0;  // the cell in the atlas, in texels
    int offset = 0;    // cell's left edge from the pen position
    int advance = 0;
};

struct GlyphAtlas {
    int size = 0, face = 0;
    TTF_Font* font = nullptr;
    GLuint tex = 0;
    int width = 0, height = 0;
    AtlasGlyph glyphs[128];
    // Pair kerning as the shaper applies it in a line, measured when a pair is first drawn.
    static constexpr int kUnknown = INT8_MIN;
    int8_t kerning[sizeof kAtlasChars][sizeof kAtlasChars];
    int alone[sizeof kAtlasChars];  // "|c|" measured, for the pairs
    int bars = 0;                   // "||" measured
    uint64_t lastUse = 0;
};

int LineWidth(TTF_Font* font, const char* text) {
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, text, &w, &h) == 0 ? w : 0;
}

int AtlasIndex(unsigned char ch) {
    const char* at = std::strchr(kAtlasChars, ch);
    return at ? int(at - kAtlasChars) : 0;
}

// The kerning of a pair in a shaped line (GPOS included, which FreeType's own kerning query does
// not see): between bars, "|ab|" - "|a|" - "|b|" + "||" leaves only what a and b do to each other.
int PairKerning(GlyphAtlas& a, unsigned char first, unsigned char second) {
    int8_t& k = a.kerning[AtlasIndex(first)][AtlasIndex(second)];
    if (k != GlyphAtlas::kUnknown) return k;
    auto alone = [&](unsigned char c) {
        int& w = a.alone[AtlasIndex(c)];
        if (w < 0) {
            const char text[4] = {'|', char(c), '|', 0};
            w = LineWidth(a.font, text);
        }
        return w;
    };
    const char pair[5] = {'|', char(first), char(second), '|', 0};
    const int kern = LineWidth(a.font, pair) - alone(first) - alone(second) + a.bars;
    k = int8_t(std::clamp(kern, -100, 100));
    return k;
}

std::vector<GlyphAtlas> gAtlases;

void DropAtlas(GlyphAtlas& a) {
    if (a.tex) {
        glDeleteTextures(1, &a.tex);
        ++TextureGeneration();
    }
    a.tex = 0;
}

// Each cell is the glyph rendered alone (as SDL_ttf places it in a line), so a run of cells at the
// pen positions reproduces the line it would render.
bool BuildAtlas(GlyphAtlas& a) {
    std::memset(a.kerning, GlyphAtlas::kUnknown, sizeof a.kerning);
    std::fill(std::begin(a.alone), std::end(a.alone), -1);
    a.bars = LineWidth(a.font, "||");
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* cells[sizeof kAtlasChars] = {};
    int width = 0, height = TTF_FontHeight(a.font);
    for (size_t i = 0; kAtlasChars[i]; ++i) {
        const auto ch = static_cast<unsigned char>(kAtlasChars[i]);
        AtlasGlyph& g = a.glyphs[ch];
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(a.font, ch, &minx, &maxx, &miny, &maxy, &advance) != 0) continue;
        g.present = true;
        g.advance = advance;
        g.offset = std::min(0, minx);
        if (ch == ' ') continue;  // nothing to draw
        cells[i] = TTF_RenderGlyph32_Blended(a.font, ch, white);
        if (!cells[i]) continue;
        g.x = width + kAtlasGap;
        g.w = cells[i]->w;
        width = g.x + g.w;
        height = std::max(height, cells[i]->h);
    }
    width += kAtlasGap;
    a.width = width;
    a.height = height;
    // One channel when every cell is white with coverage in alpha, as the text textures.
    bool coverage = gOneChannel;
    for (size_t i = 0; kAtlasChars[i] && coverage; ++i) coverage = !cells[i] || WhiteWithAlpha(cells[i]);
    const int texel = coverage ? 1 : 4;
    const GLenum internal = coverage ? GL_R8 : GL_RGBA8, format = coverage ? GL_RED : GL_RGBA;
    glGenTextures(1, &a.tex);
    ++TextureGeneration();
    glBindTexture(GL_TEXTURE_2D, a.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Cleared in strips from zeros kept in the program image, then each cell copied in from its
    // own surface: no canvas of the atlas's size is made in memory.
    static const uint8_t kZeros[64 * 1024] = {};
    const size_t rowBytes = size_t(width) * size_t(texel);
    if (rowBytes > sizeof kZeros) {
        const std::vector<uint8_t> zeros(rowBytes * size_t(height), 0);  // wider than any font makes
        glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_UNSIGNED_BYTE, zeros.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
        const int strip = int(sizeof kZeros / rowBytes);
        for (int y = 0; y < height; y += strip)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, std::min(strip, height - y), format,
                            GL_UNSIGNED_BYTE, kZeros);
    }
    for (size_t i = 0; kAtlasChars[i]; ++i) {
        SDL_Surface* c = cells[i];
        if (!c) continue;
        if (coverage) {
            PackCoverage(c);
        } else {
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(c, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(c);
            c = rgba;
            if (!c) continue;
        }
        const AtlasGlyph& g = a.glyphs[static_cast<unsigned char>(kAtlasChars[i])];
        glPixelStorei(GL_UNPACK_ROW_LENGTH, coverage ? c->w : c->pitch / 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, g.x, 0, c->w, c->h, format, GL_UNSIGNED_BYTE, c->pixels);
        SDL_FreeSurface(c);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    SetCoverageSwizzle(coverage);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

GlyphAtlas* GetAtlas(int size, int face) {
    TTF_Font* font = GetFont(size, face);
    if (!font) return nullptr;
    for (auto& a : gAtlases)
        if (a.size == size && a.face == face) {
            a.font = font;  // the font cache may have reopened it
            a.lastUse = ++gUseCounter;
            return a.tex ? &a : nullptr;
        }
    if (gAtlases.size() >= kMaxAtlases) {
        auto oldest =
            std::min_element(gAtlases.begin(), gAtlases.end(),
                             [](const GlyphAtlas& x, const GlyphAtlas& y) { return x.lastUse < y.lastUse; });
        DropAtlas(*oldest);
        gAtlases.erase(oldest);
    }
    gAtlases.emplace_back();
    GlyphAtlas& a = gAtlases.back();
    a.size = size;
    a.face = face;
    a.font = font;
    a.lastUse = ++gUseCounter;
    if (!BuildAtlas(a)) DropAtlas(a);  // kept empty: not retried every frame
    return a.tex ? &a : nullptr;
}

void Drop(TextEntry& e) {
    gTextBytes -= std::min(gTextBytes, e.bytes);
    e.bytes = 0;
    if (e.tex.id) {
        glDeleteTextures(1, &e.tex.id);
        ++TextureGeneration();
    }
    e.tex = TextTexture{};
}

}  // namespace

void UseOneChannelText(bool on) {
    gOneChannel = on;
}

bool InitText() {
    if (!gTtfReady) {
        if (!TTF_WasInit() && TTF_Init() != 0) {
            Log::Error(std::string("RENDER: SDL_ttf could not start (") + TTF_GetError() +
                       "), texts are off");
            return false;
        }
        gTtfReady = true;
    }
    gFontsMissing = false;
    gTexts.reserve(kMaxTexts + 1);
    gFonts.reserve(kMaxFonts + 1);
    gAtlases.reserve(kMaxAtlases);
    return true;
}

void ShutdownText() {
    for (auto& [h, e] : gTexts) Drop(e);
    gTexts.clear();
    gTextBytes = 0;
    for (auto& a : gAtlases) DropAtlas(a);
    gAtlases.clear();
    for (auto& f : gFonts) TTF_CloseFont(f.font);
    gFonts.clear();
    if (gTtfReady) TTF_Quit();
    gTtfReady = false;
}

const TextTexture* GetText(const std::string& text, int pixelSize, int face, int align) {
    if (text.empty() || pixelSize <= 0 || !gTtfReady) return nullptr;
    pixelSize = std::min(pixelSize, 512);
    // A single line looks the same whatever its alignment inside the texture.
    if (text.find('\n') == std::string::npos) align = 1;
    const uint64_t h = HashText(text, pixelSize, face, align);
    auto it = gTexts.find(h);
    if (it != gTexts.end()) {
        TextEntry& e = it->second;
        if (e.size == pixelSize && e.face == face && e.align == align && std::string_view(e.text) == text) {
            e.lastUse = ++gUseCounter;
            return e.tex.id ? &e.tex : nullptr;
        }
        Drop(e);  // hash collision: this slot now holds the new text
        gTexts.erase(it);
    }
    if (gTexts.size() >= kMaxTexts) {
        auto oldest = gTexts.begin();
        for (auto i = gTexts.begin(); i != gTexts.end(); ++i)
            if (i->second.lastUse < oldest->second.lastUse) oldest = i;
        Drop(oldest->second);
        gTexts.erase(oldest);
    }
    TextEntry& e = gTexts[h];
    e.text = text;
    e.size = pixelSize;
    e.face = face;
    e.align = align;
    e.lastUse = ++gUseCounter;
    // A failed render stays cached as empty so it is not retried every frame.
    if (!RenderText(e)) Drop(e);
    gTextBytes += e.bytes;
    // Text textures live in the GL driver's heap: past the budget the least recently drawn go, but
    // never one the frame being laid out already uses (its name is in that frame's batches).
    const size_t budget = Renderer::TextCacheBudget();
    while (gTextBytes > budget && gTexts.size() > 1) {
        auto oldest = gTexts.end();
        for (auto i = gTexts.begin(); i != gTexts.end(); ++i)
            if (i->first != h && i->second.lastUse < gFrameFirstUse &&
                (oldest == gTexts.end() || i->second.lastUse < oldest->second.lastUse))
                oldest = i;
        if (oldest == gTexts.end()) break;
        Drop(oldest->second);
        gTexts.erase(oldest);
    }
    const TextEntry& made = gTexts[h];
    return made.tex.id ? &made.tex : nullptr;
}

bool GetGlyphRun(const std::string& text, int pixelSize, int face, GlyphRun& run) {
    if (text.empty() || text.size() > GlyphRun::kMaxGlyphs || pixelSize <= 0 || !gTtfReady) return false;
    for (char c : text)
        if (c == 0 || !std::strchr(kAtlasChars, c)) return false;
    if (text.find_first_not_of(' ') == std::string::npos) return false;
    if (face == 2 && !gDisplayChecked) GetFont(std::min(pixelSize, 512), face);  // settles the fallback
    if (face == 2 && !gDisplayPresent) face = 1;
    GlyphAtlas* a = GetAtlas(std::min(pixelSize, 512), face);
    if (!a) return false;
    int pen = 0, minx = 0, maxx = 0;
    run.count = 0;
    unsigned char prev = 0;
    for (char c : text) {
        const auto ch = static_cast<unsigned char>(c);
        const AtlasGlyph& g = a->glyphs[ch];
        if (!g.present) return false;
        if (prev) pen += PairKerning(*a, prev, ch);
        prev = ch;
        if (g.w > 0) {
            GlyphRun::Quad& q = run.quads[run.count++];
            q.x = pen + g.offset;
            q.w = g.w;
            q.u0 = float(g.x) / float(a->width);
            q.u1 = float(g.x + g.w) / float(a->width);
            minx = std::min(minx, q.x);
            maxx = std::max(maxx, q.x + q.w);
        }
        pen += g.advance;
        maxx = std::max(maxx, pen);
    }
    for (int i = 0; i < run.count; ++i) run.quads[i].x -= minx;
    run.tex = a->tex;
    run.width = maxx - minx;
    run.height = a->height;
    return true;
}

int TextCacheSize() {
    return int(gTexts.size());
}

void BeginTextFrame() {
    gFrameFirstUse = gUseCounter + 1;
}

size_t TextCacheBytes() {
    return gTextBytes;
}

Vec2 MeasureText(const std::string& text, int pixelSize, int face) {
    if (text.empty() || pixelSize <= 0) return {0, 0};
    if (!gTtfReady) {
        if (!TTF_WasInit() && TTF_Init() != 0) return {0, 0};
        gTtfReady = true;
    }
    TTF_Font* font = GetFont(std::min(pixelSize, 512), face);
    if (!font) return {0, 0};
    int widest = 0, lines = 0;
    size_t start = 0;
    static std::string line;  // kept: measuring a line makes no heap block once it has been this long
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        int w = 0, h = 0;
        line.assign(text, start, end - start);
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
        ++lines;
        start = end + 1;
    }
    const int skip = TTF_FontLineSkip(font);
    return {float(widest),
            float(lines > 1 ? skip * (lines - 1) + TTF_FontHeight(font) : TTF_FontHeight(font))};
}

}  // namespace render

// Measured with the same fonts the UI draws with, at one pixel per design unit; without fonts
// (no renderer) an average advance of DejaVu Sans Bold stands in.
float Renderer::MeasureText(const std::string& text, int fontSize, bool bold) {
    if (text.empty() || fontSize <= 0) return 0;
    if (render::gTtfReady)
        if (TTF_Font* font = render::GetFont(std::min(fontSize, 512), bold)) {
            int w = 0, h = 0;
            if (TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0) return float(w);
        }
    size_t chars = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
    return 0.62f * float(fontSize) * float(chars);
}

float Renderer::LineHeight(int fontSize, bool bold) {
    if (fontSize <= 0) return 0;
    if (render::gTtfReady)
        if (TTF_Font* font = render::GetFont(std::min(fontSize, 512), bold))
            return float(TTF_FontLineSkip(font));
    return 1.17f * float(fontSize);
}

}  // namespace engine
