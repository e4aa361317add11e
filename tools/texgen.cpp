// texgen: paints every texture the catalogues and the scene name, as PNGs under the data folder.
//   texgen <structure.store.json> <scene.json> <structure.applications.json> <Textures dir> <stamp>
//          [data JSON files to check...]
// Names: "Balls/<index>" per ball (and per random entry), "Platform/<skin id>/<k>" per plate
// skin texture, "Plates/<id>" per plate skin, "present.<n>" for n 1..6, "UI/<icon>", and one icon
// per cross-promoted application named by its bundle.
#include "tools/TexGen.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

using nlohmann::json;

namespace {

// One texture still to be painted: its name is the path under the output folder without ".png".
// The painting is deferred so that the worker threads do it, long after the loop that queued the
// job has ended, so paint must own copies of what it uses.
struct Job {
    std::string name;
    std::function<tex::Image()> paint;
};

// Parsing with exceptions off turns bad text into a discarded value, reported here like any other
// failure. Insisting on an object matters because main calls value() on the result, which throws
// on other JSON types.
bool ReadJson(const std::string& path, json& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "TEXGEN: [%s] could not be read\n", path.c_str());
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    out = json::parse(ss.str(), nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        std::fprintf(stderr, "TEXGEN: [%s] is not a JSON object\n", path.c_str());
        return false;
    }
    return true;
}

// Texture names become file paths: refuse anything that could leave the output folder.
bool SafeName(const std::string& name) {
    // "Balls/3" passes as the parts "Balls" and "3", while "/x", "a//b" and "UI/../x" are refused.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    std::stringstream ss(name);
    for (std::string part; std::getline(ss, part, '/');)
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

// Flattens an object of arrays into one list, skipping members of other types. The pointers lead
// into the group itself, so the caller must keep it alive and unchanged while using them.
std::vector<const json*> Items(const json& group) {
    std::vector<const json*> out;
    if (!group.is_object()) return out;
    for (const auto& [key, arr] : group.items()) {
        if (!arr.is_array()) continue;
        for (const auto& item : arr)
            if (item.is_object()) out.push_back(&item);
    }
    return out;
}

// Fills a two by two grid row by row: part 1 goes to the right of part 0, and part 2 starts the
// second row. Parts beyond the fourth are ignored.
tex::Image Collage(const std::vector<tex::Image>& parts) {
    tex::Image img(tex::kTextureSize, tex::kTextureSize);
    const int half = tex::kTextureSize / 2;
    for (size_t i = 0; i < parts.size() && i < 4; ++i)
        img.Blit(parts[i], int(i % 2) * half, int(i / 2) * half, half, half);
    return img;
}

// Every texture a data file names must be one of those painted: a member "icon" or "icons" names
// "UI/<icon>", a "texturePath" names the folder of a skin's "<k>" textures, and any text that
// starts with a texture folder names that texture. Returns the names that are not painted.
void NamedTextures(const json& j, const std::string& member, std::vector<std::string>& out) {
    // Array elements inherit the member name of their array, so "icons": ["a", "b"] yields "UI/a"
    // and "UI/b". Names are only gathered here, repeats included; main compares them with the
    // painted set.
    if (j.is_object()) {
        for (const auto& [key, value] : j.items()) NamedTextures(value, key, out);
    } else if (j.is_array()) {
        for (const auto& value : j) NamedTextures(value, member, out);
    } else if (j.is_string()) {
        const std::string v = j.get<std::string>();
        if (member == "icon" || member == "icons") {
            out.push_back("UI/" + v);
        } else if (member == "texturePath") {
            // The first plate stands for the whole folder: "Platform/2002/" is looked up as
            // "Platform/2002/0".
            out.push_back(v + "0");
        } else {
            for (const char* folder : {"UI/", "Balls/", "Plates/", "Platform/"})
                if (v.rfind(folder, 0) == 0) out.push_back(v);
        }
    }
}

}  // namespace

// All jobs are queued on this thread first, then painted by the pool, then the extra data files
// are checked against the queued names. The stamp comes last, so a failure at any step leaves it
// unwritten.
int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: texgen <store.json> <scene.json> <applications.json> <Textures dir> <stamp>\n");
        return 2;
    }
    json store, scene, apps;
    if (!ReadJson(argv[1], store) || !ReadJson(argv[2], scene) || !ReadJson(argv[3], apps)) return 1;
    const std::string outDir = argv[4], stamp = argv[5];

    std::vector<Job> jobs;
    std::set<std::string> seen;
    auto add = [&](const std::string& name, std::function<tex::Image()> paint) {
        if (!SafeName(name)) {
            std::fprintf(stderr, "TEXGEN: [%s] is not a usable texture name, skipped\n", name.c_str());
            return;
        }
        // The first job for a name wins and later ones are dropped silently, so the order of the
        // add calls decides the picture. It also keeps two workers from writing the same file.
        if (seen.insert(name).second) jobs.push_back({name, std::move(paint)});
    };

    // These copies must outlive the loops below, since Items returns pointers into them.
    const json balls = store.value("balls", json::object()),
               plateItems = store.value("plates", json::object());
    for (const json* item : Items(balls)) {
        int index = item->value("index", 0);
        std::string name = item->value("name", "");
        add("Balls/" + std::to_string(index), [name, index] { return tex::PaintBall(name, index); });
    }
    // The store previews a random plate entry with its ball icon.
    for (const json* item : Items(plateItems))
        if (item->value("action", 0) == 1) {
            // If a ball already uses this index, its picture was queued above and stays.
            int index = item->value("index", 0);
            add("Balls/" + std::to_string(index), [index] { return tex::PaintBall("Random", index); });
        }

    const json skins = scene.value("skins", json::array());
    for (size_t i = 0; i < skins.size(); ++i) {
        const json& skin = skins[i];
        // The id comes from the position in the array: the first skin is 2002 and the second 2003,
        // the tinted one. Reordering the skins therefore changes file names and moves the tint.
        const int id = 2002 + int(i);
        const std::string skinName = skin.value("name", "");
        const int plates = skin.value("plates", 0);
        // The plate number is appended directly, so the default ends in a slash: three plates of
        // skin 2002 become "Platform/2002/0" to "Platform/2002/2".
        const std::string prefix = skin.value("texturePath", "Platform/" + std::to_string(id) + "/");
        const bool tinted = id == 2003;  // the colour skin
        for (int k = 0; k < plates; ++k)
            add(prefix + std::to_string(k),
                [=] { return tinted ? tex::PaintTintPlate() : tex::PaintPlate(skinName, k); });
        std::vector<std::string> tints;
        for (const auto& cs : skin.value("colorSchemes", json::array()))
            if (cs.is_object() && cs.contains("plate") && cs["plate"].is_string())
                tints.push_back(cs["plate"]);
        // The preview shows four plates whatever number the skin declares. Capturing by value
        // keeps skinName and tints alive until a worker paints it.
        add("Plates/" + std::to_string(id), [=] {
            std::vector<tex::Image> parts;
            for (int k = 0; k < 4; ++k) {
                if (!tinted) {
                    parts.push_back(tex::PaintPlate(skinName, k));
                    continue;
                }
                tex::Image t = tex::PaintTintPlate();
                // With two tints the quarters use 0, 1, 0, 1. The empty case falls back to white,
                // which leaves the plate unchanged and avoids a modulo by zero.
                const tex::RGBA c = tints.empty() ? tex::RGBA{1, 1, 1, 1} : tex::Hex(tints[k % tints.size()]);
                t.Shader([c](tex::V2, tex::RGBA p) {
                    return tex::RGBA{p.r * c.r, p.g * c.g, p.b * c.b, p.a};
                });
                parts.push_back(std::move(t));
            }
            return Collage(parts);
        });
    }

    for (int n = 1; n <= 6; ++n) add("present." + std::to_string(n), [n] { return tex::PaintPresent(n); });
    for (const auto& icon : tex::IconNames()) add("UI/" + icon, [icon] { return tex::PaintIcon(icon); });
    add("Wheel/disc", [] { return tex::PaintWheelDisc(); });
    add("Wheel/pointer", [] { return tex::PaintWheelPointer(); });
    int appIndex = 0;
    for (const auto& app : apps.value("applications", json::array())) {
        if (!app.is_object() || !app.contains("bundle") || !app["bundle"].is_string()) continue;
        std::string appName = app.value("name", "");
        // Only entries with a text bundle take a number, so a malformed one between two good ones
        // leaves them as 0 and 1.
        int n = appIndex++;
        add(app["bundle"].get<std::string>(), [appName, n] { return tex::PaintAppIcon(appName, n); });
    }

    const auto t0 = std::chrono::steady_clock::now();
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex logMutex;
    auto worker = [&] {
        // The job list no longer changes once the threads start, so it is read without a lock; the
        // atomic counter gives each job to one worker.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const std::string path = outDir + "/" + jobs[i].name + ".png";
            if (!tex::WritePng(path, jobs[i].paint())) {
                failed = true;
                // Only the error line needs the lock, as failed is atomic and painting shares no
                // output.
                std::lock_guard<std::mutex> lock(logMutex);
                std::fprintf(stderr, "TEXGEN: [%s] could not be written\n", path.c_str());
            }
        }
    };
    const unsigned threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), 8));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    // Checked after the joins, when every job has been tried and each failed file reported.
    if (failed) return 1;

    // The shipped data may only name textures that exist in the build.
    int missing = 0;
    // Arguments from the sixth on are optional; without them nothing is checked.
    for (int i = 6; i < argc; ++i) {
        json data;
        if (!ReadJson(argv[i], data)) return 1;
        std::vector<std::string> named;
        NamedTextures(data, "", named);
        for (const auto& name : named)
            if (!seen.count(name)) {
                std::fprintf(stderr, "TEXGEN: [%s] names the texture \"%s\", which is not painted\n", argv[i],
                             name.c_str());
                // Counted per mention, so a name used twice is reported twice. The loop goes on to
                // list all the gaps before the run fails, though an unreadable file ends it at
                // once.
                ++missing;
            }
    }
    if (missing) return 1;

    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("TEXGEN: %zu textures in %.2f s on %u threads\n", jobs.size(), secs, threads);
    // The stamp doubles as a list of the painted names, in the order they were queued.
    std::ofstream s(stamp, std::ios::trunc);
    for (const auto& j : jobs) s << j.name << "\n";
    return s ? 0 : 1;
}
