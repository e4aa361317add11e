#include "engine/ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {
int gFd = -1;
}

bool ProfileLock::Acquire(const std::string& folder, std::string& error) {
    if (gFd >= 0) return true;
    const std::string path = folder + "/" + kFileName;
    // O_NOFOLLOW: a link planted in the profile must not make us create or truncate another file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "the profile lock " + path + " cannot be opened: " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        char owner[32] = {};
        const ssize_t n = ::pread(fd, owner, sizeof owner - 1, 0);
        ::close(fd);
        if (err == EWOULDBLOCK) {
            std::string pid = n > 0 ? std::string(owner, static_cast<size_t>(n)) : std::string();
            pid = pid.substr(0, pid.find_first_not_of("0123456789"));
            error = "another copy of the game is already running on this profile (" + folder +
                    (pid.empty() ? std::string() : ", process " + pid) + ")";
        } else {
            error = "the profile lock " + path + " cannot be taken: " + std::strerror(err);
        }
        return false;
    }
    // The owner's process id, for the message a second copy gives.
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The lock holds without the note.
    }
    gFd = fd;
    return true;
}

void ProfileLock::Release() {
    if (gFd < 0) return;
    ::close(gFd);  // closing drops the lock
    gFd = -1;
}

bool ProfileLock::Held() {
    return gFd >= 0;
}

}  // namespace engine
