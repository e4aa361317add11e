// A long autoplay run of the whole game in fixed steps: game-logic time per frame, heap
// allocations per frame after warm-up (with the call sites of the first ones), simulated seconds
// per wall-clock second, pool capacities run by run and peak resident size. With --render every
// run frame is also drawn offscreen and timed against the renderer's one-quad reference frame.
// With --cold every measured step starts on caches emptied by writing a large buffer: the
// logic's cost when something else (llvmpipe, in the windowed game) has just used the caches.
//
//   bench_frame [--seconds 600] [--warmup 60] [--seed 1] [--skill 0.85] [--online]
//               [--render [--touch-floor [--floor-lines N] [--floor-chain N]]] [--level N]
//               [--callgrind] [--sites] [--cold [--evict-mb N]] [--json FILE]
//
// --touch-floor: after each measured run frame's render, one of four synthetic frames is timed in
// turn instead of nothing: N scattered lines asked for at once and then read, or a chain of N
// lines each found through the one before (a walk that cannot overlap), each on 4 KB and on 2 MB
// pages. What reading the run frame's footprint costs at best on caches the renderer has just
// used, whatever the game's code.
//
// Under callgrind's cache simulator, `--cold --evict-mb 8` with a simulated last-level cache
// smaller than 8 MB counts the memory lines a run frame loads: its last-level misses.
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <new>

#include "bench/BenchBoot.h"
#include "bench/CountingNew.h"
#include "engine/Clock.h"
#include "engine/Prefetch.h"

// ---- allocation counter (this executable only) ---------------------------------------------

namespace {
thread_local bool tMainThread = false;
std::atomic<bool> gCounting{false};
uint64_t gAllocs = 0;
// While a frame is drawn (--render): our allocations apart from the game's, and the C mallocs of
// the GL driver and SDL (outside operator new) on the main thread and on the driver's threads.
std::atomic<bool> gCountingRender{false};
uint64_t gRenderAllocs = 0, gRenderLibraryNews = 0;
std::atomic<uint64_t> gRenderMallocsMain{0}, gRenderMallocsOther{0};
thread_local bool tFromOperatorNew = false;

constexpr int kDepth = 20;
constexpr int kMaxSites = 4096;
struct Site {
    void* frames[kDepth];
    int depth = 0;
    uint64_t hash = 0;
    uint64_t count = 0;
    int state = 0;
    size_t bytes = 0;
};
Site gSites[kMaxSites];
int gSiteCount = 0;
bool gInBacktrace = false;
bool gSitesOn = false;  // --sites: a backtrace per allocation (slow; a separate run from the timing)

char gExe[4096] = {0};

// Whether a return address lies in one of this executable's operator new (each a few dozen bytes
// of code from its entry point).
bool InOperatorNew(void* frame) {
    using Plain = void* (*)(size_t);
    using Nothrow = void* (*)(size_t, const std::nothrow_t&);
    using Aligned = void* (*)(size_t, std::align_val_t);
    static const uintptr_t entries[] = {reinterpret_cast<uintptr_t>(static_cast<Plain>(&::operator new)),
                                        reinterpret_cast<uintptr_t>(static_cast<Plain>(&::operator new[])),
                                        reinterpret_cast<uintptr_t>(static_cast<Nothrow>(&::operator new)),
                                        reinterpret_cast<uintptr_t>(static_cast<Nothrow>(&::operator new[])),
                                        reinterpret_cast<uintptr_t>(static_cast<Aligned>(&::operator new)),
                                        reinterpret_cast<uintptr_t>(static_cast<Aligned>(&::operator new[]))};
    const auto at = reinterpret_cast<uintptr_t>(frame);
    for (uintptr_t e : entries)
        if (at > e && at - e < 512) return true;
    return false;
}

// Whether the allocation comes from this executable's code: past the operator new frame, the first
// caller outside the C and C++ runtimes (whose string and container code serve everyone) decides.
__attribute__((noinline)) bool CalledFromOurCode() {
    if (gInBacktrace) return true;
    gInBacktrace = true;
    void* frames[16];
    const int depth = backtrace(frames, 16);
    int first = std::min(depth, 3);  // CalledFromOurCode, RecordAllocation, operator new
    for (int i = 0; i < depth; ++i)
        if (InOperatorNew(frames[i])) {
            first = i + 1;
            break;
        }
    bool ours = true;
    for (int i = first; i < depth; ++i) {
        Dl_info info{};
        if (!dladdr(frames[i], &info) || !info.dli_fname) continue;
        const char* name = info.dli_fname;
        if (std::strstr(name, "libstdc++") || std::strstr(name, "libc.so") || std::strstr(name, "libgcc"))
            continue;
        // Standard-library code instantiated in this executable serves the libraries too (they
        // bind to its exported copies): a std:: frame does not say who allocates.
        const char* sym = info.dli_sname;
        if (sym && (std::strncmp(sym, "_ZNSt", 5) == 0 || std::strncmp(sym, "_ZNKSt", 6) == 0 ||
                    std::strncmp(sym, "_ZSt", 4) == 0))
            continue;
        ours = std::strcmp(name, gExe) == 0;
        break;
    }
    gInBacktrace = false;
    return ours;
}
}  // namespace

namespace {
// Drawing (--render) is keyed as a state of its own in the --sites table.
constexpr int kRenderSite = 16;

// Records the allocation's stack under `state` (--sites).
void RecordSite(size_t n, int state) {
    if (!gSitesOn || gInBacktrace) return;
    gInBacktrace = true;
    void* frames[kDepth];
    int depth = backtrace(frames, kDepth);
    // A site is its stack and the state it allocated in, so a flow shared by several states is
    // counted under each of them.
    uint64_t h = 1469598103934665603ull ^ static_cast<uint64_t>(state + 1);
    for (int i = 2; i < std::min(depth, 12); ++i)
        h = (h ^ reinterpret_cast<uintptr_t>(frames[i])) * 1099511628211ull;
    int i = 0;
    for (; i < gSiteCount; ++i)
        if (gSites[i].hash == h) break;
    if (i == gSiteCount && gSiteCount < kMaxSites) {
        Site& s = gSites[gSiteCount++];
        std::memcpy(s.frames, frames, sizeof(void*) * depth);
        s.depth = depth;
        s.hash = h;
        s.state = state;
        s.bytes = n;
    }
    if (i < gSiteCount) ++gSites[i].count;
    gInBacktrace = false;
}
}  // namespace

// Called by every operator new of this executable (bench/CountingNew.h), just before it takes the
// memory from malloc.
__attribute__((noinline)) void bench::RecordAllocation(size_t n) {
    tFromOperatorNew = true;  // the malloc that follows is counted here, not as a library's
    if (tMainThread && gCountingRender.load(std::memory_order_relaxed)) {
        if (CalledFromOurCode()) {
            ++gRenderAllocs;
            RecordSite(n, kRenderSite);
        } else {
            ++gRenderLibraryNews;  // LLVM compiling a shader variant, for one
        }
    }
    if (!tMainThread || !gCounting.load(std::memory_order_relaxed)) return;
    ++gAllocs;
    RecordSite(n, Controller::Instance ? static_cast<int>(Controller::Instance->state) : -1);
}

namespace {
// Unused under a sanitizer, which keeps the C allocator to itself (see below).
[[maybe_unused]] void RecordMalloc() {
    if (tFromOperatorNew) {
        tFromOperatorNew = false;
        return;
    }
    if (!gCountingRender.load(std::memory_order_relaxed)) return;
    if (tMainThread)
        gRenderMallocsMain.fetch_add(1, std::memory_order_relaxed);
    else
        gRenderMallocsOther.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

// The C allocator is wrapped too, to see the libraries' own allocations while a frame is drawn
// (not under a sanitizer, which owns these symbols itself).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BENCH_WRAP_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define BENCH_WRAP_MALLOC 0
#endif
#endif
#ifndef BENCH_WRAP_MALLOC
#define BENCH_WRAP_MALLOC 1
#endif
#if BENCH_WRAP_MALLOC
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* malloc(size_t n) noexcept {
    RecordMalloc();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) noexcept {
    RecordMalloc();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) noexcept {
    RecordMalloc();
    return __libc_realloc(p, n);
}
void* aligned_alloc(size_t alignment, size_t n) noexcept {
    RecordMalloc();
    return __libc_memalign(alignment, n);
}
}
#endif

// ---- the run --------------------------------------------------------------------------------

namespace {

const char* StateName(int s) {
    static const char* names[] = {"NONE",    "LOSE",      "MENU",  "PREPARE",  "GAME",  "FINISH",
                                  "REVIVE",  "STORE",     "SONG",  "RENT",     "MORE",  "WHEEL",
                                  "CAPTURE", "PROMOTION", "PAUSE", "COMPLETE", "RENDER"};
    return s >= 0 && s < 17 ? names[s] : "?";
}

// Symbolises the recorded stacks with one addr2line call over every distinct return address of
// our code (one call per site took minutes): "function at file:line" per frame of our code.
std::vector<nlohmann::json> Symbolise(const Site* sites, int count) {
    std::vector<nlohmann::json> out(count, nlohmann::json::array());
    char exe[4096] = {0};
    ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (len <= 0) return out;
    // Offset in the executable -> its lines, innermost inlined function first.
    std::map<uintptr_t, std::vector<std::string>> lines;
    auto offsetOf = [&exe](void* frame, uintptr_t& offset) {
        Dl_info info{};
        if (!dladdr(frame, &info) || !info.dli_fname) return false;
        if (std::strcmp(info.dli_fname, exe) != 0 &&
            std::string(info.dli_fname).find("bench_frame") == std::string::npos)
            return false;
        offset = reinterpret_cast<uintptr_t>(frame) - reinterpret_cast<uintptr_t>(info.dli_fbase) - 1;
        return true;
    };
    for (int s = 0; s < count; ++s)
        for (int i = 2; i < sites[s].depth; ++i) {
            uintptr_t offset = 0;
            if (offsetOf(sites[s].frames[i], offset)) lines[offset];
        }
    if (lines.empty()) return out;
    // addr2line reads its addresses from standard input when none are given: no command-line
    // limit on how many.
    char listPath[] = "/tmp/bench-frame-addresses-XXXXXX";
    const int fd = mkstemp(listPath);
    if (fd < 0) return out;
    {
        std::string list;
        char buf[32];
        for (const auto& [offset, line] : lines) {
            std::snprintf(buf, sizeof buf, "0x%lx\n", static_cast<unsigned long>(offset));
            list += buf;
        }
        if (write(fd, list.data(), list.size()) != static_cast<ssize_t>(list.size())) {
            close(fd);
            unlink(listPath);
            return out;
        }
        close(fd);
    }
    // -a starts each address's answer with the address; -i adds the functions inlined there, as
    // " (inlined by) ..." lines after it.
    const std::string cmd = std::string("addr2line -a -i -C -f -p -e ") + exe + " < " + listPath;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char line[4096];
        std::vector<std::string>* current = nullptr;
        while (std::fgets(line, sizeof line, p)) {
            std::string l(line);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
            const std::string inlined = " (inlined by) ";
            if (l.rfind("0x", 0) == 0) {
                const auto colon = l.find(": ");
                const uintptr_t at = std::strtoull(l.c_str(), nullptr, 16);
                auto it = lines.find(at);
                current = it == lines.end() ? nullptr : &it->second;
                if (current && colon != std::string::npos) current->push_back(l.substr(colon + 2));
            } else if (current && l.rfind(inlined, 0) == 0) {
                current->push_back(l.substr(inlined.size()));
            }
        }
        pclose(p);
    }
    unlink(listPath);
    for (int s = 0; s < count; ++s)
        for (int i = 2; i < sites[s].depth; ++i) {
            uintptr_t offset = 0;
            if (!offsetOf(sites[s].frames[i], offset)) continue;
            for (const std::string& l : lines[offset]) {
                // Drop the allocator plumbing and the standard library's insides.
                if (l.empty() || l.find("operator new") != std::string::npos ||
                    l.find("RecordAllocation") != std::string::npos ||
                    l.find("counting_new::") != std::string::npos ||
                    l.find("/usr/include") != std::string::npos)
                    continue;
                const auto src = l.find("/work/");
                if (out[s].size() < 8)
                    out[s].push_back(
                        src == std::string::npos ? l : l.substr(0, l.find(" at ")) + " at " + l.substr(src));
            }
            if (out[s].size() >= 8) break;
        }
    return out;
}

// Memory for the synthetic frames of --touch-floor: the span the game's heap takes, on pages of
// one size, lines picked at random in it.
class TouchFloor {
public:
    static constexpr size_t kSpan = size_t{32} << 20;
    static constexpr size_t kLine = 64;

    bool Init(bool hugePages, uint32_t lines, uint32_t chain) {
        lines_ = lines;
        const size_t align = size_t{2} << 20;
        raw_ = mmap(nullptr, kSpan + align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw_ == MAP_FAILED) return false;
        base_ = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw_) + align - 1) & ~(align - 1));
        if (madvise(base_, kSpan, hugePages ? MADV_HUGEPAGE : MADV_NOHUGEPAGE) != 0) return false;
        std::memset(base_, 1, kSpan);
        // The chain: `chain` distinct lines in a random order, each holding the next one's address.
        std::vector<uint32_t> picks;
        picks.reserve(chain);
        uint64_t x = 0x9E3779B97F4A7C15ull;
        while (picks.size() < chain) {
            const auto line = static_cast<uint32_t>(Next(x) % (kSpan / kLine));
            if (std::find(picks.begin(), picks.end(), line) == picks.end()) picks.push_back(line);
        }
        for (size_t i = 0; i < picks.size(); ++i) {
            uint8_t* at = base_ + size_t{picks[i]} * kLine;
            uint8_t* next = i + 1 < picks.size() ? base_ + size_t{picks[i + 1]} * kLine : nullptr;
            std::memcpy(at, &next, sizeof next);
        }
        chainStart_ = picks.empty() ? nullptr : base_ + size_t{picks[0]} * kLine;
        return true;
    }
    ~TouchFloor() {
        if (raw_ && raw_ != MAP_FAILED) munmap(raw_, kSpan + (size_t{2} << 20));
    }

    // The scattered lines come from a generator, not a list, so the frame reads nothing else.
    __attribute__((noinline)) uint64_t Prefetched() const {
        uint64_t x = 0xD1B54A32D192ED03ull, sum = 0;
        for (uint32_t i = 0; i < lines_; ++i) engine::PrefetchLine(base_ + Next(x) % (kSpan / kLine) * kLine);
        x = 0xD1B54A32D192ED03ull;
        for (uint32_t i = 0; i < lines_; ++i) sum += base_[Next(x) % (kSpan / kLine) * kLine + 8];
        return sum;
    }
    __attribute__((noinline)) uint64_t Chain() const {
        uint64_t n = 0;
        for (const uint8_t* at = chainStart_; at; ++n) std::memcpy(&at, at, sizeof at);
        return n;
    }

private:
    static uint64_t Next(uint64_t& x) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    }
    void* raw_ = nullptr;
    uint8_t* base_ = nullptr;
    const uint8_t* chainStart_ = nullptr;
    uint32_t lines_ = 0;
};

// Callgrind counts only what runs inside this function (--toggle-collect=MeasuredGameFrame).
extern "C" __attribute__((noinline)) void MeasuredGameFrame(bench::Game* game) {
    game->Step();
}

}  // namespace

int main(int argc, char** argv) {
    tMainThread = true;
    if (readlink("/proc/self/exe", gExe, sizeof gExe - 1) <= 0) gExe[0] = 0;
    {
        void* prime[4];
        backtrace(prime, 4);  // loads the unwinder now, not inside a counted allocation
    }
    bench::Flags flags(argc, argv);
    const double seconds = flags.Num("--seconds", 600);
    const double warmup = flags.Num("--warmup", 60);
    const bool render = flags.Has("--render");
    const bool callgrind = flags.Has("--callgrind");
    gSitesOn = flags.Has("--sites");
    const bool cold = flags.Has("--cold");
    // Larger than the last-level cache of the machines we measure on.
    const double evictMb = flags.Num("--evict-mb", 256);
    if (!(evictMb >= 1 && evictMb <= 4096)) {
        std::fprintf(stderr, "BENCH: --evict-mb must be within 1..4096\n");
        return 1;
    }
    std::vector<uint8_t> evict(cold ? static_cast<size_t>(evictMb) << 20 : 0);
    uint8_t evictValue = 0;
    const std::string jsonPath = flags.Str("--json", "-");

    bench::BootOptions bo;
    bo.seed = static_cast<uint32_t>(flags.Num("--seed", 1));
    bo.skill = static_cast<float>(flags.Num("--skill", 0.85));
    bo.online = flags.Has("--online");
    bo.render = render;
    bo.level = static_cast<int>(flags.Num("--level", -1));
    const bool touchFloor = flags.Has("--touch-floor");
    const double floorLines = flags.Num("--floor-lines", 1012), floorChain = flags.Num("--floor-chain", 292);
    if (touchFloor && (!render || !(floorLines >= 1 && floorLines <= 100000) ||
                       !(floorChain >= 1 && floorChain <= 100000))) {
        std::fprintf(
            stderr,
            "BENCH: --touch-floor needs --render, --floor-lines and --floor-chain within 1..100000\n");
        return 1;
    }
    // Four synthetic frames, one after each measured render in turn: lines prefetched and read on
    // 4 KB then 2 MB pages, the chain on 4 KB then 2 MB pages.
    TouchFloor floors[2];
    std::vector<double> floorUs[4];
    if (touchFloor) {
        for (int i = 0; i < 2; ++i)
            if (!floors[i].Init(i == 1, static_cast<uint32_t>(floorLines),
                                static_cast<uint32_t>(floorChain))) {
                std::fprintf(stderr, "BENCH: no memory for --touch-floor\n");
                return 1;
            }
        for (auto& v : floorUs) v.reserve(static_cast<size_t>(seconds * 60) / 4 + 1);
    }
    uint64_t floorSink = 0;
    bench::Game game;
    if (!game.Boot(bo)) return 1;
    if (render && !engine::App::Rendering()) {
        std::fprintf(stderr, "BENCH: no GL context for --render\n");
        return 1;
    }

    const int64_t totalFrames = static_cast<int64_t>(seconds * 60);
    const int64_t warmFrames = static_cast<int64_t>(warmup * 60);
    std::vector<double> renderFloor;
    renderFloor.reserve(render ? totalFrames : 0);
    // The autoplay driver's own Update, timed apart: `logicGame` is the game's logic without it.
    game.Driver()->selfTime.on = !callgrind;
    std::vector<double> logicDriver, logicGameWithDriver;
    logicDriver.reserve(totalFrames);
    logicGameWithDriver.reserve(totalFrames);
    std::vector<double> logicGame, logicAll, renderGame, renderRef, drawCalls, uiBatches, uiElements,
        renderSubmit, meshes;
    logicGame.reserve(totalFrames);
    logicAll.reserve(totalFrames);
    renderGame.reserve(render ? totalFrames : 0);
    renderRef.reserve(render ? totalFrames : 0);
    drawCalls.reserve(render ? totalFrames : 0);
    uiBatches.reserve(render ? totalFrames : 0);
    renderSubmit.reserve(render ? totalFrames : 0);
    meshes.reserve(render ? totalFrames : 0);
    uiElements.reserve(render ? totalFrames : 0);
    std::vector<nlohmann::json> capacityByRun;
    capacityByRun.reserve(4096);
    int stateFrames[16] = {0};
    uint64_t stateAllocs[16] = {0};
    int64_t allocFrames = 0, gameFrames = 0, measuredFrames = 0, renderedFrames = 0, renderAllocFrames = 0;
    uint64_t allocsInGame = 0, maxAllocsInFrame = 0;
    int lastRuns = 0;
    const int w = bo.width, h = bo.height;

    auto wallStart = bench::SteadyClock::now();
    double measuredWall = 0;
    for (int64_t f = 0; f < totalFrames; ++f) {
        const bool measuring = f >= warmFrames;
        if (f == warmFrames) {
            gAllocs = 0;
            gCounting.store(true);
        }
        const int state = static_cast<int>(game.State());
        if (cold && measuring) {
            std::memset(evict.data(), ++evictValue, evict.size());
            volatile uint8_t sink = evict[evict.size() / 2];
            (void)sink;
        }
        const uint64_t before = gAllocs;
        const double driverBefore = game.Driver()->selfTime.seconds;
        auto t0 = bench::SteadyClock::now();
        if (callgrind && measuring && state == static_cast<int>(Controller::State::GAME))
            MeasuredGameFrame(&game);
        else
            game.Step();
        auto t1 = bench::SteadyClock::now();
        if (measuring) {
            const double dt = bench::Seconds(t0, t1);
            measuredWall += dt;
            ++measuredFrames;
            if (state >= 0 && state < 16) ++stateFrames[state];
            logicAll.push_back(dt);
            const uint64_t made = gAllocs - before;
            if (made) ++allocFrames;
            if (state >= 0 && state < 16) stateAllocs[state] += made;
            maxAllocsInFrame = std::max(maxAllocsInFrame, made);
            if (state == static_cast<int>(Controller::State::GAME)) {
                const double driver = game.Driver()->selfTime.seconds - driverBefore;
                logicGame.push_back(dt - driver);
                logicDriver.push_back(driver);
                logicGameWithDriver.push_back(dt);
                ++gameFrames;
                allocsInGame += made;
            }
        }
        if (render && state == static_cast<int>(Controller::State::GAME) && measuring) {
            gCounting.store(false);
            const uint64_t ownBefore = gRenderAllocs;
            gCountingRender.store(true);
            auto r0 = bench::SteadyClock::now();
            engine::Renderer::Render(game.GetScene(), w, h);
            auto rs0 = bench::SteadyClock::now();
            engine::Renderer::Finish();
            auto r1 = bench::SteadyClock::now();
            gCountingRender.store(false);
            if (gRenderAllocs != ownBefore) ++renderAllocFrames;
            ++renderedFrames;
            renderSubmit.push_back(bench::Seconds(r0, rs0));
            const engine::RenderStats& rs = engine::Renderer::Stats();
            drawCalls.push_back(rs.drawCalls);
            uiBatches.push_back(rs.uiBatches);
            uiElements.push_back(rs.uiElements);
            meshes.push_back(rs.meshes);
            engine::Renderer::RenderReferenceFrame(w, h);
            engine::Renderer::Finish();
            auto r2 = bench::SteadyClock::now();
            engine::Renderer::RenderFloorFrame(w, h);
            engine::Renderer::Finish();
            auto r3 = bench::SteadyClock::now();
            renderGame.push_back(bench::Seconds(r0, r1));
            renderRef.push_back(bench::Seconds(r1, r2));
            renderFloor.push_back(bench::Seconds(r2, r3));
            if (touchFloor) {
                const int kind = static_cast<int>(renderedFrames % 4);
                const TouchFloor& t = floors[kind & 1];
                auto f0 = bench::SteadyClock::now();
                floorSink += kind < 2 ? t.Prefetched() : t.Chain();
                floorUs[kind].push_back(bench::Seconds(f0, bench::SteadyClock::now()));
            }
            gCounting.store(true);
        }
        if (game.Driver()->runsDone != lastRuns) {
            lastRuns = game.Driver()->runsDone;
            const bool was = gCounting.exchange(false);
            capacityByRun.push_back(game.Capacities());
            gCounting.store(was);
        }
    }
    gCounting.store(false);
    const double wall = bench::Seconds(wallStart, bench::SteadyClock::now());

    nlohmann::json out;
    out["seed"] = bo.seed;
    out["skill"] = bo.skill;
    out["seconds"] = seconds;
    out["warmup"] = warmup;
    out["frames"] = totalFrames;
    out["runs"] = lastRuns;
    nlohmann::json states = nlohmann::json::object();
    for (int s = 0; s < 16; ++s)
        if (stateFrames[s]) states[StateName(s)] = stateFrames[s];
    out["stateFrames"] = states;
    // Allocations per frame of each state after warm-up (the state the frame began in).
    nlohmann::json byState = nlohmann::json::object();
    for (int s = 0; s < 16; ++s)
        if (stateFrames[s])
            byState[StateName(s)] = {{"allocations", stateAllocs[s]},
                                     {"frames", stateFrames[s]},
                                     {"perFrame", static_cast<double>(stateAllocs[s]) / stateFrames[s]}};
    // "game": the run frame less the driver's Update (under --callgrind the driver is not timed
    // and "game" includes it); "driver" and "gameWithDriver" beside it.
    out["logic_us"] = {{"game", bench::ToJson(bench::Summarise(logicGame), 1e6)},
                       {"driver", bench::ToJson(bench::Summarise(logicDriver), 1e6)},
                       {"gameWithDriver", bench::ToJson(bench::Summarise(logicGameWithDriver), 1e6)},
                       {"all", bench::ToJson(bench::Summarise(logicAll), 1e6)}};
    // Game time stepped per second of wall clock, over the measured frames (whole loop).
    out["speed"] = {{"simulatedPerWall", measuredFrames / 60.0 / std::max(measuredWall, 1e-9)},
                    {"wholeLoopSimulatedPerWall", totalFrames / 60.0 / std::max(wall, 1e-9)}};
    out["allocations"] = {{"total", gAllocs},
                          {"perFrame", measuredFrames ? static_cast<double>(gAllocs) / measuredFrames : 0.0},
                          {"inGameFrames", allocsInGame},
                          {"perGameFrame", gameFrames ? static_cast<double>(allocsInGame) / gameFrames : 0.0},
                          {"framesWithAllocations", allocFrames},
                          {"maxInOneFrame", maxAllocsInFrame},
                          {"byState", byState}};
    nlohmann::json sites = nlohmann::json::array();
    std::vector<int> order(gSiteCount);
    for (int i = 0; i < gSiteCount; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [](int a, int b) { return gSites[a].count > gSites[b].count; });
    std::vector<nlohmann::json> stacks = Symbolise(gSites, gSiteCount);
    for (int i : order)
        sites.push_back({{"count", gSites[i].count},
                         {"bytes", gSites[i].bytes},
                         {"state", StateName(gSites[i].state)},
                         {"stack", std::move(stacks[i])}});
    out["allocationSites"] = sites;
    if (gSitesOn) {
        // The autoplay driver stands in for the player; what its own code allocates (its log
        // lines, say) is not the game's. A site is the driver's when its innermost frame of our
        // code is in scene/Autoplay*.
        nlohmann::json driverByState = nlohmann::json::object();
        uint64_t driver = 0;
        for (const auto& site : sites) {
            const auto& stack = site["stack"];
            if (stack.empty() || stack[0].get<std::string>().find("/scene/Autoplay") == std::string::npos)
                continue;
            const uint64_t n = site["count"].get<uint64_t>();
            driver += n;
            const std::string state = site["state"].get<std::string>();
            driverByState[state] = driverByState.value(state, uint64_t{0}) + n;
        }
        out["allocations"]["driver"] = driver;
        out["allocations"]["driverByState"] = driverByState;
        out["allocations"]["gameTotal"] = gAllocs - driver;
    }
    if (!capacityByRun.empty()) {
        const nlohmann::json& first = capacityByRun.front();
        const nlohmann::json& last = capacityByRun.back();
        const nlohmann::json& third = capacityByRun[std::min<size_t>(2, capacityByRun.size() - 1)];
        // Pools only: the tween engine's slots and the object count are reported beside them.
        auto poolsOf = [](nlohmann::json j) {
            j.erase("tweens");
            j.erase("objects");
            return j;
        };
        out["capacities"] = {{"afterRun1", first},
                             {"afterRun3", third},
                             {"final", last},
                             {"stableAfterRun3", poolsOf(third) == poolsOf(last)},
                             {"tweenSlotsAfterRun3", third.value("tweens", 0)},
                             {"tweenSlotsFinal", last.value("tweens", 0)}};
    }
    if (render) {
        auto g = bench::Summarise(renderGame), r = bench::Summarise(renderRef);
        out["render_ms"] = {
            {"game", bench::ToJson(g, 1e3)},
            {"reference", bench::ToJson(r, 1e3)},
            {"submitOnMainThread", bench::ToJson(bench::Summarise(renderSubmit), 1e3)},
            {"ratioMedian", r.median > 0 ? g.median / r.median : 0.0},
            // The same scene's least fill (gradient + blended half view), so the
            // run frame's ratio has a floor measured beside it.
            {"floor", bench::ToJson(bench::Summarise(renderFloor), 1e3)},
            {"floorRatioMedian", r.median > 0 ? bench::Summarise(renderFloor).median / r.median : 0.0},
            {"ratioMean", r.mean > 0 ? g.mean / r.mean : 0.0},
            {"drawCallsMedian", bench::Summarise(drawCalls).median},
            {"uiBatchesMedian", bench::Summarise(uiBatches).median},
            {"uiElementsMedian", bench::Summarise(uiElements).median},
            {"meshesMedian", bench::Summarise(meshes).median},
            {"width", w},
            {"height", h},
            {"level", bo.level}};
        if (touchFloor)
            out["touch_floor_us"] = {{"lines", floorLines},
                                     {"chainLines", floorChain},
                                     {"spanMB", TouchFloor::kSpan >> 20},
                                     {"prefetched4k", bench::ToJson(bench::Summarise(floorUs[0]), 1e6)},
                                     {"prefetched2m", bench::ToJson(bench::Summarise(floorUs[1]), 1e6)},
                                     {"chain4k", bench::ToJson(bench::Summarise(floorUs[2]), 1e6)},
                                     {"chain2m", bench::ToJson(bench::Summarise(floorUs[3]), 1e6)},
                                     {"sink", floorSink}};
        // Counted only while Render + glFinish of a measured frame run.
        const double frames = std::max<double>(1, double(renderedFrames));
        out["render_allocations"] = {
            {"frames", renderedFrames},
            {"ours", gRenderAllocs},
            {"libraryNewsPerFrame", double(gRenderLibraryNews) / frames},
            {"oursPerFrame", double(gRenderAllocs) / frames},
            {"framesWithOurs", renderAllocFrames},
            {"wrapped", BENCH_WRAP_MALLOC == 1},
            {"libraryMainThreadPerFrame", double(gRenderMallocsMain.load()) / frames},
            {"libraryOtherThreadsPerFrame", double(gRenderMallocsOther.load()) / frames}};
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    out["peakRssMB"] = ru.ru_maxrss / 1024.0;
    bench::WriteJson(jsonPath, out);
    return 0;
}
