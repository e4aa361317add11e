/*
 * Locates the packaged data and the per-user folders, loads text and textures from the former, and
 * provides the file helpers that writing to the latter needs. Init must run first, because the
 * path getters and loaders read the strings it stores in the one state object returned by R(). A
 * texture request goes from the cache to the PNG on disk, is shrunk to the window's scale and
 * handed to the Renderer, and ends at a shared fallback when any step gives no texture. The free
 * functions at the end hold no state and deal with atomic writes, leftover temporary files and
 * checks on names and paths.
 */
#include "engine/Resources.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stb_image.h>
#include <stb_image_resize.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <memory_resource>
#include <string_view>
#include <unordered_map>

#include "engine/Components.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Web.h"

#ifndef TAPPORI_DEFAULT_DATA_DIR
// Used when the build defines no folder of its own; being relative, it resolves against the
// working directory.
#define TAPPORI_DEFAULT_DATA_DIR "data"
#endif

namespace engine {

namespace {

// Hashing and comparing through string_view, with is_transparent on both functors, lets find()
// take a std::string directly. Without it each lookup would first have to build a pmr::string key.
struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view path) const noexcept { return std::hash<std::string_view>{}(path); }
};
struct PathEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

// Member order matters: the storage, the two memory resources and the map are built in that order
// and destroyed in reverse, so the map can still give its nodes back to a living pool.
struct ResourcesState {
    std::string data, streaming, persistent, cache, logs;
    // The loaded textures' entries come from storage in the program image (room for every packaged
    // texture), so a texture shown for the first time makes no entry on the heap.
    alignas(std::max_align_t) std::byte texturesStorage[48 * 1024];
    // When the array is used up, this resource falls back to the default one, so outgrowing the
    // storage costs heap blocks and does not fail.
    std::pmr::monotonic_buffer_resource texturesReserve{texturesStorage, sizeof texturesStorage};
    // The monotonic resource never reuses freed memory by itself; the pool in between recycles
    // nodes after a clear. It is unsynchronized, so the texture map must not be changed from two
    // threads at once.
    std::pmr::unsynchronized_pool_resource texturesPool{&texturesReserve};
    std::pmr::unordered_map<std::pmr::string, Texture*, PathHash, PathEqual> textures{
        512, &texturesPool};      // by resource path; may point at the fallback
    std::string texturePath;      // the file of the last path asked for, kept for its capacity
    std::vector<uint8_t> scaled;  // room for the largest texture shrunk for this window, kept likewise
    Texture* white = nullptr;
    Texture* fallback = nullptr;
};

// Built on first use, which avoids any dependence on the order of static initialisation. The
// references handed out stay valid until the program exits.
ResourcesState& R() {
    static ResourcesState state;
    return state;
}

std::string TrimSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string HomeDir() {
    // An empty HOME counts as unset; the account database is asked next, and /tmp is the last
    // resort so that callers get an absolute path to build on.
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// An XDG base directory: the variable when it holds an absolute path, else the default under $HOME.
std::string XdgDir(const char* var, const char* fallbackUnderHome) {
    if (const char* v = std::getenv(var); v && v[0] == '/') return TrimSlash(v);
    return HomeDir() + "/" + fallbackUnderHome;
}

// Resource names come from our own data, but a name must never reach outside the data folder.
bool SafeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
    // Checks each segment between slashes, so only a whole ".." is refused: "a/../b" fails at its
    // second segment, while "a..b/c" passes.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

bool IsFile(const std::string& path) {
    // stat follows links, so a link to a regular file counts, while a folder or a dangling link
    // does not.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Expects tightly packed RGBA, w * h * 4 bytes, and asks for no mip chain.
Texture* MakeTexture(const std::vector<uint8_t>& rgba, int w, int h, const std::string& path) {
    return Renderer::CreateTexture(rgba.data(), w, h, false, path);
}

// The decoded pixels shrunk to the size they are drawn at in this window, then handed to GL;
// both CPU copies are gone when this returns.
Texture* Upload(const uint8_t* pixels, int w, int h, const std::string& path) {
    const bool mips = Resources::TextureHasMips(path);
    // Until the renderer is ready the pixels go on at full size, before any window size is read.
    if (!Renderer::Ready()) return Renderer::CreateTexture(pixels, w, h, mips, path);
    const Vec2 design = DesignResolution();
    const float scale = Resources::TextureScale(Window::Width(), Window::Height(), design.x, design.y);
    const Resources::Size size = Resources::TextureUploadSize(w, h, scale);
    if (size.width == w && size.height == h) return Renderer::CreateTexture(pixels, w, h, mips, path);
    std::vector<uint8_t>& small = R().scaled;
    small.resize(size_t(size.width) * size_t(size.height) * 4);
    // Mitchell filter (stb's default for shrinking), with colour weighted by alpha so transparent
    // edges do not darken.
    if (!stbir_resize_uint8_generic(pixels, w, h, 0, small.data(), size.width, size.height, 0, 4, 3, 0,
                                    STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr))
        return Renderer::CreateTexture(pixels, w, h, mips, path);
    Texture* t = Renderer::CreateTexture(small.data(), size.width, size.height, mips, path);
    Renderer::ReleaseScratchPages(small);
    return t;
}

// Valid until the next call.
const std::string& TexturePath(const std::string& path) {
    // Joins the path without checking it, so callers run SafeName first.
    auto& r = R();
    r.texturePath.assign(r.data).append("/Textures/").append(path).append(".png");
    return r.texturePath;
}

}  // namespace

void Resources::Init(const std::string& dataDir, const std::string& profileDir, const std::string& folder) {
    auto& r = R();
    r.data = TrimSlash(dataDir.empty() ? std::string(TAPPORI_DEFAULT_DATA_DIR) : dataDir);
    r.streaming = r.data + "/StreamingAssets";
    // The fixed parts take 14 characters, which leaves 242 for a resource path before the string
    // has to grow; a longer one still works.
    r.texturePath.reserve(r.data.size() + 256);
    if (!profileDir.empty()) {
        std::string p = TrimSlash(profileDir);
        r.persistent = p + "/data";
        r.cache = p + "/cache";
        r.logs = p + "/logs";
    } else {
        r.persistent = XdgDir("XDG_DATA_HOME", ".local/share") + "/" + folder;
        r.cache = XdgDir("XDG_CACHE_HOME", ".cache") + "/" + folder;
        r.logs = r.persistent + "/logs";
    }
    // A folder that cannot be made is only logged and start-up goes on; later writes there report
    // their own errors.
    for (const auto* dir : {&r.persistent, &r.cache, &r.logs})
        if (!MakeDirs(*dir)) Log::Warning("RESOURCES: [" + *dir + "] cannot be created");
    // Writes cut short by a killed process leave their temporary files behind.
    for (const auto* dir : {&r.persistent, &r.cache})
        if (int n = RemoveTemporaryFiles(*dir); n > 0)
            Log::Info("RESOURCES: [" + *dir + "] " + std::to_string(n) +
                      " unfinished file(s) of an earlier run removed");
}

// This and the four getters below return empty strings until Init has run. They are references
// into the shared state, so a second Init changes what earlier callers see.
const std::string& Resources::DataPath() {
    return R().data;
}
const std::string& Resources::StreamingAssetsPath() {
    return R().streaming;
}
const std::string& Resources::PersistentDataPath() {
    return R().persistent;
}
const std::string& Resources::TemporaryCachePath() {
    return R().cache;
}
const std::string& Resources::LogPath() {
    return R().logs;
}

std::optional<std::string> Resources::LoadText(const std::string& name) {
    if (!SafeName(name)) {
        Log::Warning("RESOURCES: [" + name + "] is not a valid resource name");
        return std::nullopt;
    }
    const std::string base = R().data + "/" + name;
    // The first readable match wins: with both "a.json" and "a.txt" present, "a" gives the JSON.
    // The bare name comes last, which also lets a caller pass a full file name.
    for (const std::string& candidate : {base + ".json", base + ".txt", base}) {
        if (!IsFile(candidate)) continue;
        if (auto bytes = LoadBytes(candidate)) return std::string(bytes->begin(), bytes->end());
    }
    return std::nullopt;
}

// An empty file gives an empty vector; nullopt means that opening or reading failed.
std::optional<std::vector<uint8_t>> Resources::LoadBytes(const std::string& absolutePath) {
    FILE* f = std::fopen(absolutePath.c_str(), "rb");
    if (!f) return std::nullopt;
    std::vector<uint8_t> out;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread returns 0 both at the end and on an error, so the stream's error flag decides, and it
    // must be read before fclose.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return out;
}

Texture* Resources::LoadTexture(const std::string& path) {
    auto& r = R();
    // Failed paths are cached too, pointing at the fallback. That keeps the warning to one per
    // path, but a file added later is not noticed until UnloadAll clears the map.
    if (auto it = r.textures.find(path); it != r.textures.end()) return it->second;
    Texture* result = nullptr;
    if (!SafeName(path)) {
        Log::Warning("RESOURCES: [" + path + "] is not a valid texture path, using the fallback");
    } else {
        int w = 0, h = 0, channels = 0;
        stbi_uc* pixels = nullptr;
        // Decoded straight from the file: no copy of its bytes is made.
        if (FILE* f = std::fopen(TexturePath(path).c_str(), "rb")) {
            // The final 4 forces RGBA whatever the file holds, which is the layout Upload relies
            // on.
            pixels = stbi_load_from_file(f, &w, &h, &channels, 4);
            std::fclose(f);
        }
        if (pixels) {
            result = Upload(pixels, w, h, path);
            stbi_image_free(pixels);
        } else if (IsFile(TexturePath(path))) {
            Log::Warning("RESOURCES: [" + path + "] texture could not be decoded, using the fallback");
        } else {
            Log::Warning("RESOURCES: [" + path + "] texture not found, using the fallback");
        }
    }
    // Also covers an upload that returned no texture, so the map gets the fallback in that case as
    // well.
    if (!result) result = FallbackTexture();
    // Piecewise construction builds the key in place from a string_view, with the map's own
    // allocator, so its characters also come from the pool.
    r.textures.emplace(std::piecewise_construct, std::forward_as_tuple(std::string_view(path)),
                       std::forward_as_tuple(result));
    return result;
}

Texture* Resources::WhiteTexture() {
    auto& r = R();
    // 4 by 4 pixels of 4 bytes, all 255: opaque white. It is kept outside the path map, so
    // UnloadAll releases it separately.
    if (!r.white) r.white = MakeTexture(std::vector<uint8_t>(4 * 4 * 4, 255), 4, 4, "white");
    return r.white;
}

Texture* Resources::FallbackTexture() {
    auto& r = R();
    if (!r.fallback) {
        constexpr int kSize = 64, kCell = 8;
        std::vector<uint8_t> rgba(kSize * kSize * 4);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                uint8_t* p = &rgba[(y * kSize + x) * 4];
                // Cells whose column and row indices add up to an even number are magenta: pixel
                // (0, 0) gives 0 + 0, while (8, 0) gives 1 + 0 and is black.
                bool magenta = ((x / kCell) + (y / kCell)) % 2 == 0;
                p[0] = magenta ? 255 : 0;
                p[1] = 0;
                p[2] = magenta ? 255 : 0;
                p[3] = 255;
            }
        r.fallback = MakeTexture(rgba, kSize, kSize, "fallback");
    }
    return r.fallback;
}

bool Resources::TextureExists(const std::string& path) {
    return SafeName(path) && IsFile(TexturePath(path));
}

float Resources::TextureScale(int windowWidth, int windowHeight, float designWidth, float designHeight) {
    // Written as a negated >= so that a NaN design size is caught here too, as a plain < 1 would
    // let it through.
    if (windowWidth <= 0 || windowHeight <= 0 || !(designWidth >= 1) || !(designHeight >= 1)) return 1;
    // The smaller ratio is the one that makes the whole design fit: a 960x1080 window on a
    // 1920x1080 design gives min(0.5, 1) = 0.5.
    const float scale = std::min(float(windowWidth) / designWidth, float(windowHeight) / designHeight);
    return std::isfinite(scale) ? std::min(1.0f, scale) : 1.0f;
}

Resources::Size Resources::TextureUploadSize(int width, int height, float scale) {
    if (!(scale > 0) || scale >= 1 || width <= 0 || height <= 0) return {width, height};
    // Halves round away from zero: 101 pixels at 0.5 are 50.5 and become 51. A side of 3 at 0.1
    // rounds to 0 and is clamped to 1, since a texture needs at least one pixel each way.
    auto side = [scale](int v) { return std::clamp(int(std::lround(double(v) * scale)), 1, v); };
    return {side(width), side(height)};
}

bool Resources::TextureHasMips(const std::string& path) {
    return path.rfind("Balls/", 0) == 0 || path.rfind("Platform/", 0) == 0;
}

void Resources::UnloadAll() {
    auto& r = R();
    // Many paths may share the fallback, so it is skipped here and destroyed once below. Pointers
    // handed out earlier must not be used after this call; the next load creates textures afresh.
    for (auto& [path, tex] : r.textures)
        if (tex != r.fallback) Renderer::DestroyTexture(tex);
    r.textures.clear();
    Renderer::DestroyTexture(r.fallback);
    Renderer::DestroyTexture(r.white);
    r.fallback = r.white = nullptr;
}

// Writes and syncs a temporary file, then renames it over the target, so the old content survives
// any failure before the rename. The temporary name depends only on path and process id, so two
// writes to one path within a process must not overlap.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size, std::string* error) {
    auto report = [&](int err) {
        if (error)
            *error = std::strerror(err);
        else
            Log::Error("RESOURCES: [" + path + "] cannot be written: " + std::strerror(err));
    };
    // Lies in the target's folder because rename cannot cross file systems.
    std::string tmp = path + ".tmp-" + std::to_string(static_cast<long>(getpid()));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        report(errno);
        return false;
    }
    const auto* p = static_cast<const uint8_t*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        // A signal arrived before anything was written; the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            // A write of nothing sets no errno, so one is supplied for the report.
            if (n == 0) errno = ENOSPC;
            break;
        }
        // write may take only part: of 100 bytes it may accept 60, and the next round sends the
        // other 40.
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Saved at once because the calls below overwrite errno; later steps record their own error
    // only while ok holds, so the first failure is the one reported.
    int err = ok ? 0 : errno;
    // Must come before the rename, or a power loss could leave the new name pointing at data that
    // never reached the disk.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        report(err);
        return false;
    }
    // Make the rename itself durable.
    std::string dir = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent part, so the current folder is synced. Failures here are
    // ignored, as the complete file is already in place.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

int RemoveTemporaryFiles(const std::string& folder) {
    std::error_code ec;
    int removed = 0;
    // A missing or unreadable folder sets ec and ends the loop without throwing. Subfolders are
    // not entered.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t tag = name.rfind(".tmp-");
        // The last tag counts: "save.json.tmp-1234" gives tag 9 and pid "1234". A name that starts
        // with the tag has no target in front of it and is kept.
        if (tag == std::string::npos || tag == 0) continue;
        const std::string pid = name.substr(tag + 5);
        // At most nine digits keeps the number within both long and pid_t, so stol cannot throw.
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9)
            continue;
        // A write of a live process (another copy on a shared cache folder) is left alone.
        const long owner = std::stol(pid);
        // Signal 0 only asks whether the process exists, and EPERM means it does but belongs to
        // another user. A file with our own id is taken as left by an earlier process that had the
        // same number, so call this before this process starts writing in the folder.
        if (owner != static_cast<long>(getpid()) &&
            (::kill(static_cast<pid_t>(owner), 0) == 0 || errno == EPERM))
            continue;
        std::error_code removeError;
        if (std::filesystem::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

bool IsPlainFileName(std::string_view name) {
    std::string current(name);
    // Each round undoes one layer of encoding; a name that still changes after a few is refused.
    for (int round = 0; round < 4; ++round) {
        if (current.empty() || current == "." || current == "..") return false;
        for (char ch : current) {
            // Without the cast, UTF-8 bytes would be negative where char is signed and would fail
            // the control character test.
            const auto c = static_cast<unsigned char>(ch);
            if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
        }
        std::string decoded = Web::Unescape(current);
        if (decoded == current) return true;
        current = std::move(decoded);
    }
    return false;
}

bool IsPathInside(const std::string& folder, const std::string& path) {
    if (folder.empty() || path.empty()) return false;
    std::error_code ec;
    // weakly_canonical also accepts a path whose last parts do not exist yet, so a file can be
    // checked before it is created.
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return false;
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    const std::string b = base.string(), t = target.string();
    // The root already ends in a slash, so the separator test below would not fit it.
    if (b == "/") return t.size() > 1;
    // The separator after the prefix keeps "/database/x" out of "/data", and the length test
    // excludes the folder itself.
    return t.size() > b.size() + 1 && t.compare(0, b.size(), b) == 0 && t[b.size()] == '/';
}

bool MakeDirs(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // create_directories returns false for a folder that already exists, so the answer comes from
    // looking at the result.
    return std::filesystem::is_directory(path, ec);
}

}  // namespace engine
