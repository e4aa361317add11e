/*
 * Turns an audio file into a stored OGG copy plus its tempo data. Run opens the decoder, hashes
 * the file to get the song's name, and stops early if that hash is known. Otherwise it decodes in
 * chunks, feeding a mono mix to the beat tracker and a mono or stereo mix to the encoder. The copy
 * is written under a temporary name and renamed only after the encoder has closed it without
 * error, so a failed import doesn't leave a partial song under the final name.
 */
#include "gameplay/SongImport.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/Resources.h"
#include "gameplay/OggEncoder.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kChunk = 4096;
constexpr int kMaxStoredRate = 48000;  // higher rates are halved on the way in: nobody hears them

// Closes the descriptor on every return path.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Syncing the folder makes the rename itself last through a power cut, as syncing the file covers
// only its contents. A failure here is ignored.
void SyncFolder(const std::string& folder) {
    Fd d;
    d.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d.fd >= 0) ::fsync(d.fd);
}

}  // namespace

std::string SongImport::HashFile(const std::string& path, uint64_t maxBytes, std::string& error) {
    Fd f;
    // Without O_NONBLOCK, opening a named pipe with no writer would hang the import. The type is
    // then checked on the open descriptor, so the file tested is the one read.
    f.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "cannot be read";
        return {};
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
        error = "cannot be hashed";
        return {};
    }
    std::vector<unsigned char> buf(1 << 20);
    uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(f.fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot be read (") + std::strerror(errno) + ")";
            return {};
        }
        if (n == 0) break;
        total += static_cast<uint64_t>(n);
        // Counted while reading, because a size taken beforehand would miss a file that is still
        // growing.
        if (total > maxBytes) {
            error = "grew past the size limit while being read";
            return {};
        }
        EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &len);
    static const char* kHex = "0123456789abcdef";
    std::string out;
    // Each byte gives two digits, so 32 characters use the first 16 of the digest's 32 bytes.
    for (unsigned int i = 0; i < len && out.size() < kHashChars; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

std::string SongImport::Title(const std::string& tag, const std::string& path) {
    std::string t = AudioDecoder::CleanText(tag, kTitleChars);
    if (t.empty()) t = AudioDecoder::CleanText(fs::path(path).stem().string(), kTitleChars);
    return t.empty() ? "Imported song" : t;
}

SongImport::Outcome SongImport::Run(const Request& request, std::atomic<float>* progress,
                                    const std::atomic<bool>* cancel) {
    Outcome o;
    o.source = AudioDecoder::CleanText(fs::path(request.path).filename().string(), 120);
    auto report = [&](float p) {
        if (progress) progress->store(std::clamp(p, 0.0f, 1.0f));
    };
    report(0);
    AudioDecoder decoder;
    if (!decoder.Open(request.path, request.limits, o.error)) return o;
    const AudioDecoder::Info info = decoder.GetInfo();
    o.format = info.format;
    o.title = Title(info.title, request.path);

    o.hash = HashFile(request.path, request.limits.maxBytes, o.error);
    if (o.hash.empty()) return o;
    o.file = o.hash + ".ogg";
    // Leaves before anything is written; seconds and beat keep their defaults, and the hash tells
    // the caller which song it is.
    if (std::find(request.known.begin(), request.known.end(), o.hash) != request.known.end()) {
        o.ok = o.duplicate = true;
        report(1);
        return o;
    }

    engine::MakeDirs(request.folder);
    const std::string target = request.folder + "/" + o.file;
    // Being in the target's folder keeps the rename within one file system, and the process id
    // keeps two running games from sharing a temporary file.
    const std::string temp = target + ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    const int channels = info.channels;
    const int outChannels = std::min(channels, 2);
    // Doubles until the rate fits: 44100 stays at factor 1, 88200 becomes 44100 with factor 2, and
    // 192000 becomes 48000 with factor 4.
    int factor = 1;
    while (info.sampleRate / factor > kMaxStoredRate) factor *= 2;
    OggEncoder encoder;
    if (!encoder.Open(temp, info.sampleRate / factor, outChannels, request.quality, o.title, o.error))
        return o;
    // For failures once the encoder is open: it lets go of the file first, then the temporary file
    // is removed. The removal's own error is dropped so that the player sees the real reason.
    auto fail = [&](const std::string& why) {
        encoder.Abandon();
        std::error_code ec;
        fs::remove(temp, ec);
        o.error = why;
        return o;
    };

    BeatTracker tracker(info.sampleRate);
    std::vector<float> in(kChunk * static_cast<size_t>(channels)), mono(kChunk), out(kChunk * 2);
    // Kept outside the read loop because a group of factor frames may begin in one chunk and end
    // in the next.
    float sum[2] = {0, 0};
    int summed = 0;
    const double expected = static_cast<double>(decoder.FramesExpected());
    for (size_t n; (n = decoder.Read(in.data(), kChunk)) > 0;) {
        if (cancel && cancel->load()) return fail("was not finished (the game closed)");
        size_t produced = 0;
        for (size_t k = 0; k < n; ++k) {
            const float* frame = &in[k * static_cast<size_t>(channels)];
            float all = 0, side[2] = {0, 0};
            for (int c = 0; c < channels; ++c) {
                all += frame[c];
                side[outChannels == 2 ? c % 2 : 0] += frame[c];
            }
            mono[k] = all / static_cast<float>(channels);
            // More than two channels fold into left (even) and right (odd).
            const float perSide = outChannels == 2 ? static_cast<float>((channels + 1) / 2) : float(channels);
            // Five channels put three on the left (0, 2, 4) and two on the right (1, 3). Dividing
            // each side by its own count makes it an average, no louder than its loudest channel.
            const float perRight = outChannels == 2 ? static_cast<float>(channels / 2) : 1.0f;
            sum[0] += side[0] / perSide;
            if (outChannels == 2) sum[1] += side[1] / perRight;
            if (++summed < factor) continue;
            for (int c = 0; c < outChannels; ++c) out[produced * outChannels + c] = sum[c] / factor;
            sum[0] = sum[1] = 0;
            summed = 0;
            ++produced;
        }
        // The tracker gets every frame at the source rate, matching the rate it was built with,
        // while the encoder gets the reduced frames.
        tracker.Feed(mono.data(), n);
        if (!encoder.Write(out.data(), produced)) return fail("could not be stored (the disk may be full)");
        const double read = static_cast<double>(decoder.FramesRead());
        // With a known length the bar climbs to 0.95, leaving the rest for finishing. Without one
        // it approaches 0.9 but never passes it: 120 seconds decoded shows about 0.57.
        report(expected > 0 ? static_cast<float>(0.95 * std::min(1.0, read / expected))
                            : static_cast<float>(0.9 * (1 - std::exp(-decoder.SecondsRead() / 120))));
    }
    // Read returns 0 both at the end and on a decoding error, so a broken file is told apart only
    // here.
    if (!decoder.Error().empty()) return fail(decoder.Error());
    o.seconds = decoder.SecondsRead();
    o.beat = tracker.Finish();
    std::string error;
    // Close must come before the rename, since it flushes the last audio and syncs it to disk.
    if (!encoder.Close(error)) return fail(error);
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) return fail("could not be stored (" + ec.message() + ")");
    SyncFolder(request.folder);
    o.ok = true;
    report(1);
    return o;
}
