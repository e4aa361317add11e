// Text textures: SDL_ttf renders a text once per (text, pixel size, weight, alignment); the texture
// stays in an LRU cache so a frame never renders text, it only looks it up.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string>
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
constexpr size_t kMaxFonts = 24;

struct FontEntry {
    int size;
    int face;  // 0 regular, 1 bold, 2 display
    TTF_Font* font;
    uint64_t lastUse;
};

struct TextEntry {
    TextTexture tex;
    std::string text;
    int size = 0;
    int face = 0;
    int align = 0;
    uint64_t lastUse = 0;
};

bool gTtfReady = false;
bool gFontsMissing = false;
std::vector<FontEntry> gFonts;
std::unordered_map<uint64_t, TextEntry> gTexts;
uint64_t gUseCounter = 0;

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
        Log::Warning("RENDER: [" + e.text.substr(0, 40) + "] text could not be rendered: " + TTF_GetError());
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return false;
    if (!e.tex.id) glGenTextures(1, &e.tex.id);
    glBindTexture(GL_TEXTURE_2D, e.tex.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    e.tex.width = rgba->w;
    e.tex.height = rgba->h;
    e.tex.lines = 1 + int(std::count(e.text.begin(), e.text.end(), '\n'));
    SDL_FreeSurface(rgba);
    return true;
}

void Drop(TextEntry& e) {
    if (e.tex.id) glDeleteTextures(1, &e.tex.id);
    e.tex = TextTexture{};
}

}  // namespace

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
    return true;
}

void ShutdownText() {
    for (auto& [h, e] : gTexts) Drop(e);
    gTexts.clear();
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
        if (e.size == pixelSize && e.face == face && e.align == align && e.text == text) {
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
    return e.tex.id ? &e.tex : nullptr;
}

int TextCacheSize() {
    return int(gTexts.size());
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
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        int w = 0, h = 0;
        const std::string line = text.substr(start, end - start);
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
