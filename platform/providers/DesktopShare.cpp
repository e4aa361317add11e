/*
 * Saves a shared picture as a new file in the pictures folder and reports the outcome to the game.
 * Picture drives the whole path: it picks the folder, builds a dated name, has CopyInto make the
 * copy, and on success puts the message on the clipboard. Both outcomes end in a log line and one
 * call to Answer. Helpers signal failure with an empty path plus an error text.
 */
#include "platform/providers/DesktopShare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "engine/App.h"
#include "engine/Keyboard.h"
#include "engine/Log.h"
#include "framework/Times.h"
#include "platform/Settings.h"

namespace {
// The function-local static is built on first use, so the override can be set before other globals
// in the program are ready.
std::string& FolderOverride() {
    static std::string folder;
    return folder;
}

// Runs the tool through a shell and reads one line of its output. Returns empty when the tool is
// absent, prints nothing, or names a folder that is not absolute, which sends the caller to its
// next choice.
std::string XdgPictures() {
    FILE* p = popen("xdg-user-dir PICTURES 2>/dev/null", "r");
    if (!p) return {};
    char line[4096] = {};
    const bool got = std::fgets(line, sizeof line, p) != nullptr;
    pclose(p);
    if (!got) return {};
    std::string dir = line;
    while (!dir.empty() && (dir.back() == '\n' || dir.back() == '\r')) dir.pop_back();
    const char* home = std::getenv("HOME");
    // Without a configured folder the tool answers the home folder itself.
    if (dir.empty() || dir.front() != '/' || (home && dir == home)) return {};
    return dir;
}

// write() may accept fewer bytes than asked, so the pointer and the remaining size advance by what
// was taken. A call interrupted by a signal is repeated.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The Settings instance gets the answer when there is one; otherwise the matching hook is called,
// if set. The two routes exclude each other, so the game is not told twice.
void Answer(bool ok) {
    if (Settings* s = Settings::GetInstance()) {
        if (ok)
            s->native_OnShareSuccess("");
        else
            s->native_OnShareError("");
        return;
    }
    if (ok) {
        if (Settings::hooks.shareSuccess) Settings::hooks.shareSuccess();
    } else if (Settings::hooks.shareError) {
        Settings::hooks.shareError();
    }
}
}  // namespace

void DesktopShare::SetPicturesFolder(std::string folder) {
    FolderOverride() = std::move(folder);
}

// The first match wins: the override, the profile's own folder, the configured pictures folder,
// then Pictures under the home folder, or under /tmp when HOME is unset or empty.
std::string DesktopShare::PicturesFolder() {
    if (!FolderOverride().empty()) return FolderOverride();
    const std::string& profile = engine::App::Options().profileDir;
    if (!profile.empty()) return profile + "/pictures";
    std::string xdg = XdgPictures();
    if (!xdg.empty()) return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/Pictures";
}

std::string DesktopShare::DatedName(const std::string& product, int64_t localSeconds) {
    const std::time_t t = static_cast<std::time_t>(localSeconds);
    std::tm tm{};
    // Using the local zone here would apply the offset a second time. A stamp of 3661 gives the
    // time part "01.01.01".
    gmtime_r(&t, &tm);  // the stamp is already local wall time
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &tm);
    std::string safe;
    // Slashes and control characters would break the path or the file name, so "A/B" becomes
    // "A_B". The cast keeps UTF-8 bytes above 0x7f from counting as negative and being replaced.
    for (char c : product) safe += (c == '/' || c == '\0' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    if (safe.empty() || safe == "." || safe == "..") safe = "Picture";
    return safe + " " + stamp + ".png";
}

std::string DesktopShare::CopyInto(const std::string& from, const std::string& folder,
                                   const std::string& name, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto size = fs::file_size(from, ec);
    if (ec) {
        error = "the picture cannot be read (" + ec.message() + ")";
        return {};
    }
    // Checked before the buffer is allocated, so the copy holds at most kMaxPictureBytes in
    // memory.
    if (size == 0 || size > kMaxPictureBytes) {
        error = "the picture is " + std::to_string(size) + " bytes";
        return {};
    }
    std::vector<uint8_t> bytes(size);
    if (FILE* in = std::fopen(from.c_str(), "rb")) {
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
        std::fclose(in);
        if (got != bytes.size()) {
            error = "the picture could not be read to its end";
            return {};
        }
    } else {
        error = std::string("the picture cannot be opened (") + std::strerror(errno) + ")";
        return {};
    }
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        error = "the folder cannot be made (" + (ec ? ec.message() : std::string("not a folder")) + ")";
        return {};
    }
    // In the target folder itself, because neither link() nor rename() can cross file systems. The
    // process id keeps two running games from sharing one temporary file.
    const std::string temp = folder + "/.share-" + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::string("the folder is not writable (") + std::strerror(errno) + ")";
        return {};
    }
    // Flushed to disk before the final name exists, so a crash cannot leave that name on a partly
    // written picture.
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // Saved now because close() and unlink() may change errno.
    const int writeErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        error = std::string("the copy could not be written (") + std::strerror(writeErrno) + ")";
        return {};
    }
    // A dated name taken already (two shares in one second) gets a number.
    const std::string stem = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
    std::string target = folder + "/" + name;
    // The first pass tries the plain name, the next "name (2)", and so on up to "name (998)".
    // Errors other than a taken name end the loop early, since another number would not help.
    for (int n = 2; n < 1000; ++n) {
        // link() fails when the name is taken, so no existing picture is ever replaced.
        if (::link(temp.c_str(), target.c_str()) == 0) {
            ::unlink(temp.c_str());
            return target;
        }
        if (errno != EEXIST) break;
        target = folder + "/" + stem + " (" + std::to_string(n) + ").png";
    }
    // File systems without hard links: a plain rename onto a name checked free.
    if (!fs::exists(target, ec) && std::rename(temp.c_str(), target.c_str()) == 0) return target;
    error = std::string("the copy could not be put in place (") + std::strerror(errno) + ")";
    ::unlink(temp.c_str());
    return {};
}

void DesktopShare::Picture(const std::string& path, const std::string& text) {
    std::string error;
    const std::string folder = PicturesFolder();
    const std::string copy =
        CopyInto(path, folder, DatedName(Settings::GetProductName(), Times::Now()), error);
    const bool ok = !copy.empty();
    if (ok) {
        // Changed on success only, so after a failed share it still names the previous copy. The
        // clipboard is likewise left alone on failure.
        lastPath = copy;
        engine::Log::Info("SHARE: [" + copy + "] picture saved");
        engine::Clipboard::SetText(text);
    } else {
        engine::Log::Warning("SHARE: [" + folder + "] " + error);
    }
    if (engine::Trace::Enabled()) engine::Trace::Event("share", {{"path", copy}, {"ok", ok}});
    Answer(ok);
}
