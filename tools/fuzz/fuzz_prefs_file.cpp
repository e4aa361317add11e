// A preference file with any bytes: opening, reading every key, writing and saving never crash,
// and a file the store opened and saved opens again with what was saved.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Log.h"
#include "engine/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        engine::Log::SetQuiet(true);
        char tmpl[] = "/tmp/tappori-fuzz-prefs-XXXXXX";
        return std::string(::mkdtemp(tmpl));
    }();
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(e.path(), ec);
    const std::string path = dir + "/prefs.db";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<long>(size));
    engine::Prefs::Open(path);
    for (const auto& [key, value] : engine::Prefs::All()) (void)engine::Prefs::GetInt(key, value);
    (void)engine::Prefs::GetInt("values.currency");
    engine::Prefs::SetInt("values.level", 7);
    const bool saved = engine::Prefs::Save();
    engine::Prefs::Close();
    if (saved && engine::Prefs::Open(path) && engine::Prefs::GetInt("values.level") != 7) std::abort();
    engine::Prefs::Close();
    return 0;
}
