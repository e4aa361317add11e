/*
 * Decodes a sound file or a block of memory to interleaved floats through libsndfile, turning away
 * what breaks the caller's limits. Both open calls close the previous source, then leave the
 * header to Check, which accepts it or closes again. Read is then called until it returns 0, when
 * an empty error_ means a normal end. Length is tested in Check and again in Read, since a header
 * may omit or misstate it. CleanText stands apart and makes short one-line UTF-8 from raw tag
 * bytes.
 */
#include "gameplay/AudioDecoder.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// Drops the fraction rather than rounding: 125.9 gives "2:05", and a negative length "0:00".
std::string Minutes(double seconds) {
    const auto s = static_cast<long long>(std::max(0.0, seconds));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}

std::string Megabytes(uint64_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return buf;
}

// The Mem functions are libsndfile's view of a memory source. Their user pointer is the decoder's
// own memory_, and they keep pos between 0 and size.
sf_count_t MemLength(void* user) {
    return static_cast<sf_count_t>(static_cast<AudioDecoder::Memory*>(user)->size);
}
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<AudioDecoder::Memory*>(user);
    // Any other whence counts from the end. With size 100 and pos 90, an offset of 20 fails
    // because 90 > 80. Landing exactly on size is allowed, and the next read then returns 0.
    const sf_count_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? static_cast<sf_count_t>(m->pos)
                                                 : static_cast<sf_count_t>(m->size);
    // A seek outside the bytes fails rather than wrapping: the caller asked for garbage.
    if (offset > 0 && base > static_cast<sf_count_t>(m->size) - offset) return -1;
    const sf_count_t to = base + offset;
    if (to < 0 || to > static_cast<sf_count_t>(m->size)) return -1;
    m->pos = static_cast<size_t>(to);
    return to;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<AudioDecoder::Memory*>(user);
    if (count <= 0) return 0;
    // Cannot wrap, as pos never exceeds size; a request past the end is shortened to what is left.
    const size_t n = std::min(static_cast<size_t>(count), m->size - m->pos);
    if (n) std::memcpy(ptr, m->data + m->pos, n);
    m->pos += n;
    return static_cast<sf_count_t>(n);
}
sf_count_t MemWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t MemTell(void* user) {
    return static_cast<sf_count_t>(static_cast<AudioDecoder::Memory*>(user)->pos);
}

// One of the five formats the game imports, by libsndfile's major and sub format.
std::string FormatName(int format) {
    const int major = format & SF_FORMAT_TYPEMASK, sub = format & SF_FORMAT_SUBMASK;
    switch (major) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
            return "WAV";
        case SF_FORMAT_FLAC:
            return "FLAC";
        case SF_FORMAT_OGG:
            if (sub == SF_FORMAT_VORBIS) return "OGG Vorbis";
            if (sub == SF_FORMAT_OPUS) return "OGG Opus";
            return {};
        case SF_FORMAT_MPEG:
            return sub == SF_FORMAT_MPEG_LAYER_III ? "MP3" : std::string();
        default:
            return {};
    }
}

std::string LibraryFormatName(int format) {
    SF_FORMAT_INFO info{};
    info.format = format & SF_FORMAT_TYPEMASK;
    // This query concerns the library, not an open file, so it takes a null handle.
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name) return info.name;
    return "unknown";
}

// Encodes one code point as UTF-8.
void PutUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code points of well-formed UTF-8; false at the first malformed sequence.
bool DecodeUtf8(const std::string& s, std::vector<uint32_t>& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length; a stray continuation byte gives 0 and fails.
        // For C3 A9 the length is 2, the mask 0x1F leaves 3, and (3 << 6) | 0x29 makes 0xE9.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (!len || i + len > s.size()) return false;
        uint32_t c = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            const auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) return false;
            c = (c << 6) | (cb & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not text.
        static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin is the smallest value that needs each length, so C0 80, which decodes to 0 in two
        // bytes, is refused.
        if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out.push_back(c);
        i += static_cast<size_t>(len);
    }
    return true;
}

}  // namespace

AudioDecoder::~AudioDecoder() {
    Close();
}

void AudioDecoder::Close() {
    // The library goes first because it still works through the descriptor, which it was told not
    // to close itself. Resetting both fields makes a repeated Close harmless.
    if (file_) sf_close(file_);
    file_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool AudioDecoder::Open(const std::string& path, const Limits& limits, std::string& error) {
    Close();
    // Non-blocking, so a FIFO or a device answers at once instead of holding the import.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        error = std::string("cannot be opened (") + std::strerror(errno) + ")";
        return false;
    }
    // Asks the open descriptor, not the path, so the answer is about the very file that will be
    // read.
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "is not a regular file";
        Close();
        return false;
    }
    const auto bytes = static_cast<uint64_t>(st.st_size);
    if (bytes == 0) {
        error = "is empty (0 bytes)";
        Close();
        return false;
    }
    if (bytes > limits.maxBytes) {
        error = "is too large (" + Megabytes(bytes) + "; at most " + Megabytes(limits.maxBytes) + ")";
        Close();
        return false;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    SF_INFO sf{};
    file_ = sf_open_fd(fd_, SFM_READ, &sf, SF_FALSE);
    return Check(sf, limits, error);
}

bool AudioDecoder::OpenMemory(const uint8_t* data, size_t size, const Limits& limits, std::string& error) {
    Close();
    if (!data || size == 0) {
        error = "is empty (0 bytes)";
        return false;
    }
    if (size > limits.maxBytes) {
        error = "is too large (" + Megabytes(size) + "; at most " + Megabytes(limits.maxBytes) + ")";
        return false;
    }
    // Only the pointer is kept, so the caller's bytes must outlive the decoding. libsndfile also
    // holds the address of memory_, so the decoder must stay where it is while open.
    memory_ = {data, size, 0};
    static SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SF_INFO sf{};
    file_ = sf_open_virtual(&io, SFM_READ, &sf, &memory_);
    return Check(sf, limits, error);
}

// Shared end of both open calls. Each refusal closes the source, so a false return leaves nothing
// open.
bool AudioDecoder::Check(const SF_INFO& sf, const Limits& limits, std::string& error) {
    if (!file_) {
        error = std::string("is not audio the game can read (") + sf_strerror(nullptr) + ")";
        Close();
        return false;
    }
    info_.sampleRate = sf.samplerate;
    info_.channels = sf.channels;
    info_.format = FormatName(sf.format);
    // 0 stands for an unknown length. Then info_.seconds is 0 too, the minimum test below is
    // skipped, and Read has to enforce both limits from the frames it counts.
    framesExpected_ = sf.frames > 0 && sf.frames != SF_COUNT_MAX ? static_cast<uint64_t>(sf.frames) : 0;
    if (info_.format.empty()) {
        error = "is in a format the game does not import (" + LibraryFormatName(sf.format) +
                "); use OGG Vorbis, Opus, FLAC, WAV or MP3";
        Close();
        return false;
    }
    limits_ = limits;
    framesRead_ = 0;
    ended_ = false;
    error_.clear();
    if (info_.channels < 1 || info_.channels > limits.maxChannels) {
        error = "has " + std::to_string(info_.channels) + " channels (at most " +
                std::to_string(limits.maxChannels) + ")";
        Close();
        return false;
    }
    if (info_.sampleRate < limits.minRate || info_.sampleRate > limits.maxRate) {
        error = "has a sample rate of " + std::to_string(info_.sampleRate) + " Hz (" +
                std::to_string(limits.minRate) + " to " + std::to_string(limits.maxRate) + " Hz)";
        Close();
        return false;
    }
    // 7938000 frames at 44100 Hz make 180 seconds.
    info_.seconds = static_cast<double>(framesExpected_) / info_.sampleRate;
    if (info_.seconds > limits.maxSeconds) {
        error = "is " + Minutes(info_.seconds) + " long; songs up to " + Minutes(limits.maxSeconds) +
                " can be imported";
        Close();
        return false;
    }
    if (framesExpected_ > 0 && info_.seconds < limits.minSeconds) {
        error = "is too short (" + std::to_string(static_cast<int>(info_.seconds * 1000)) + " ms; at least " +
                std::to_string(static_cast<int>(limits.minSeconds)) + " s)";
        Close();
        return false;
    }
    if (const char* t = sf_get_string(file_, SF_STR_TITLE)) info_.title = t;
    if (const char* a = sf_get_string(file_, SF_STR_ARTIST)) info_.artist = a;
    return true;
}

// Counts in frames, so the buffer needs frames times channels floats. A short block is not yet the
// end; only a read that yields nothing is. After that ended_ makes further calls return 0.
size_t AudioDecoder::Read(float* interleaved, size_t frames) {
    if (!file_ || ended_ || frames == 0) return 0;
    const sf_count_t got = sf_readf_float(file_, interleaved, static_cast<sf_count_t>(frames));
    const size_t n = got > 0 ? static_cast<size_t>(got) : 0;
    // Float files may hold anything; the rest of the game expects samples in [-1, 1].
    const size_t values = n * static_cast<size_t>(info_.channels);
    for (size_t i = 0; i < values; ++i) {
        const float v = interleaved[i];
        interleaved[i] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
    }
    framesRead_ += n;
    // The block that crosses the limit is withheld, though its frames are already counted.
    if (SecondsRead() > limits_.maxSeconds) {
        error_ = "runs past " + Minutes(limits_.maxSeconds) + "; songs up to that length can be imported";
        ended_ = true;
        return 0;
    }
    if (n > 0) return n;
    ended_ = true;
    // The order picks the most telling reason: a decoder error, then missing data, then a clip
    // that is complete but too short.
    if (sf_error(file_) != SF_ERR_NO_ERROR) {
        error_ = "is damaged at " + Minutes(SecondsRead()) + " (" + sf_strerror(file_) + ")";
    } else if (CutShort()) {
        error_ = "ends early at " + Minutes(SecondsRead()) + " (the file is cut short)";
    } else if (SecondsRead() < limits_.minSeconds) {
        error_ = "is too short (" + std::to_string(static_cast<int>(SecondsRead() * 1000)) + " ms of audio)";
    }
    return 0;
}

// Meaningful only once reading has finished, since it compares framesRead_ with the header's
// count. For 1000000 expected frames, an MP3 counts as cut below 900000, a FLAC when more than
// 4096 are missing.
bool AudioDecoder::CutShort() {
    // libsndfile reads what is there and says in its log what was missing.
    std::string log(16384, '\0');
    sf_command(file_, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    // Trims the buffer to the text before its terminator, so the searches skip the padding.
    log.resize(std::strlen(log.c_str()));
    if (log.find("without an End-Of-Stream") != std::string::npos) return true;  // Ogg
    for (size_t at = log.find("\ndata : "); at != std::string::npos; at = log.find("\ndata : ", at + 1)) {
        unsigned long long stated = 0, present = 0;
        // Both numbers must be present for a match. A stated 1000000 against 990000 differs by
        // more than the 4096 allowed, so the file counts as cut.
        if (std::sscanf(log.c_str() + at, "\ndata : %llu (should be %llu)", &stated, &present) == 2 &&
            stated > present + 4096)
            return true;  // WAV: the data chunk promises more than the file holds
    }
    // An MP3 header's length is an estimate unless the encoder wrote it exactly (LAME does); a
    // tenth missing is more than an estimate misses by.
    if (info_.format == "MP3" && framesExpected_ > 0 && framesRead_ < framesExpected_ / 10 * 9) return true;
    // FLAC states its length exactly.
    if (info_.format == "FLAC" && framesExpected_ > 0 && framesRead_ + 4096 < framesExpected_) return true;
    return false;
}

std::string AudioDecoder::CleanText(const std::string& bytes, size_t maxChars) {
    std::vector<uint32_t> cps;
    if (!DecodeUtf8(bytes, cps)) {
        // Not UTF-8: the older tag formats store Latin-1.
        cps.clear();
        // Latin-1 byte values equal their code points, so each byte is taken as it is.
        for (char ch : bytes) cps.push_back(static_cast<unsigned char>(ch));
    }
    std::string out;
    size_t chars = 0;
    bool space = false;
    for (uint32_t c : cps) {
        const bool isSpace = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || c == 0x3000;
        if (isSpace) {
            // A space is only noted here and written before the next visible character. Runs
            // therefore shrink to one, and leading or trailing space vanishes.
            space = !out.empty();
            continue;
        }
        // Controls, byte-order marks and the replacement character carry no title.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFEFF || c == 0xFFFD ||
            (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
            continue;
        // Keeps one place free for the ellipsis, counting a pending space as well. With maxChars
        // 5, "abcdef" stops at the e, as 4 + 2 > 5, and gives "abcd" plus the ellipsis. The limit
        // counts code points, not bytes.
        if (chars + (space ? 1 : 0) + 2 > maxChars) {
            out += "\xE2\x80\xA6";  // an ellipsis for the cut
            break;
        }
        if (space) {
            out += ' ';
            ++chars;
            space = false;
        }
        PutUtf8(out, c);
        ++chars;
    }
    return out;
}
