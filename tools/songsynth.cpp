// songsynth: renders every song of the catalogue as OGG Vorbis. Packaged songs go to the
// streaming assets, the others to the local CDN folder the game downloads from.
//   songsynth <structure.songs.json> <streaming-assets dir> <cdn Songs dir> <stamp file> [packaged,names]
#include "tools/SongSynth.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace {

// An item counts only if it is non-empty, and the set drops repeats, so "a.ogg,,b.ogg,a.ogg" gives
// two names. Spaces are kept, so each item must match a row's path exactly.
std::set<std::string> SplitList(const std::string& s) {
    std::set<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ',')) {
        if (!item.empty()) out.insert(item);
    }
    return out;
}

}  // namespace

// Exit code 2 means too few arguments and 1 any failure. The stamp is written last, once every
// song has been rendered and stored, so a failed run leaves it untouched.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: songsynth <catalogue.json> <streaming-assets dir> <cdn Songs dir> <stamp> "
                     "[packaged,...]\n");
        return 2;
    }
    const std::string catalogue = argv[1], packagedDir = argv[2], cdnDir = argv[3], stamp = argv[4];
    const std::set<std::string> packaged = argc > 5 ? SplitList(argv[5]) : std::set<std::string>{};

    std::ifstream in(catalogue, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "SONGSYNTH: [%s] could not be read\n", catalogue.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<tools::SongRow> rows;
    std::string error;
    if (!tools::ParseSongCatalogue(text.str(), rows, error)) {
        std::fprintf(stderr, "SONGSYNTH: [%s] %s\n", catalogue.c_str(), error.c_str());
        return 1;
    }
    // A listed name that matches no row only draws a warning; the run goes on and the exit code
    // does not change.
    for (const auto& name : packaged) {
        if (std::none_of(rows.begin(), rows.end(), [&](const tools::SongRow& r) { return r.path == name; }))
            std::fprintf(stderr, "SONGSYNTH: [%s] is listed as packaged but no catalogue row names it\n",
                         name.c_str());
    }

    const auto t0 = std::chrono::steady_clock::now();
    // Shared by the workers: each next++ hands out an index once, so no two threads take the same
    // row. The rows themselves are only read while the threads run, so they need no lock.
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex logMutex;
    auto worker = [&]() {
        for (size_t i = next++; i < rows.size(); i = next++) {
            const auto& row = rows[i];
            const bool isPackaged = packaged.count(row.path) != 0;
            const std::string out = (isPackaged ? packagedDir : cdnDir) + "/" + row.path;
            // A song moved between the package and the CDN must not linger in its old folder.
            std::error_code ec;
            // With an error code the call does not throw, which matters on a worker thread, where
            // an escaping exception would end the process. Finding no old copy is the normal case.
            std::filesystem::remove((isPackaged ? cdnDir : packagedDir) + "/" + row.path, ec);
            std::vector<uint8_t> bytes;
            std::string err;
            const auto samples = tools::RenderSong(row);
            // The && keeps a failed encoding from reaching the disk.
            bool ok =
                tools::EncodeOgg(samples, 0.3f, row.name, bytes, err) && tools::WriteFileAtomic(out, bytes);
            // Taken only after the slow rendering and encoding, so songs are made in parallel and
            // just the report lines wait for each other.
            std::lock_guard<std::mutex> lock(logMutex);
            if (!ok) {
                // The worker carries on with the next row, so one run reports every song that
                // fails.
                failed = true;
                std::fprintf(stderr, "SONGSYNTH: [%s] could not be written to %s %s\n", row.path.c_str(),
                             out.c_str(), err.c_str());
            } else {
                std::printf("SONGSYNTH: [%s] \"%s\" %d BPM, %.1f s, %zu KB -> %s\n", row.path.c_str(),
                            row.name.c_str(), row.bpm, double(samples.size()) / tools::kSampleRate,
                            bytes.size() / 1024, isPackaged ? "packaged" : "cdn");
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown; the outer max still gives one
    // worker, while 16 cores are held to 8.
    const unsigned threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 8));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    // The workers use locals of main by reference, and the result in failed is final only once all
    // have been joined.
    for (auto& t : pool) t.join();
    if (failed) return 1;

    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("SONGSYNTH: %zu songs in %.2f s on %u threads\n", rows.size(), secs, threads);
    std::string note = std::to_string(rows.size()) + " songs\n";
    return tools::WriteFileAtomic(stamp, std::vector<uint8_t>(note.begin(), note.end())) ? 0 : 1;
}
