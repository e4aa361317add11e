// What the importer's decoder refuses, and with which message; how it reads tags.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "gameplay/AudioDecoder.h"
#include "tests/engine_io/TempDir.h"
#include "tests/gameplay_import/AudioFixtures.h"

namespace fs = std::filesystem;

namespace {

// Writes small audio files into a temporary directory, runs the decoder over them and compares the
// messages, frame counts and cleaned text it gives. Refusal() joins the two places where an error
// can surface, a failed Open and the state left once Read returns 0, so an empty string means the
// song decoded to its end. Truncate() cuts copies of files that have just been checked whole,
// which ties the later refusal to the cut. The remaining tests decode from a memory buffer and
// call CleanText directly.
std::string Refusal(const std::string& path, const AudioDecoder::Limits& limits = {}) {
    AudioDecoder d;
    std::string error;
    if (!d.Open(path, limits, error)) return error;
    // Read counts in frames, so the buffer needs 4096 floats for each channel.
    std::vector<float> buf(4096 * static_cast<size_t>(d.GetInfo().channels));
    // Read returns 0 at the end and on failure alike; only Error() afterwards tells the two apart.
    while (d.Read(buf.data(), 4096) > 0) {
    }
    return d.Error();
}

void Truncate(const std::string& from, const std::string& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::resize_file(to, fs::file_size(to) / 2);
}

}  // namespace

TEST(AudioDecoder, RefusesWhatIsNotAWholeSongWithAClearMessage) {
    TempDir dir;
    // Noisy enough that half of each compressed file still holds seconds of audio.
    const auto tone = fixtures::WithNoise(fixtures::Clicks(120, 0.5, 12, 22050), 10);
    std::ofstream(dir / "notes.txt") << "these are not the songs you are looking for\n";
    // The temporary stream creates the file and closes it at once, leaving a path that exists with
    // 0 bytes.
    std::ofstream(dir / "empty.ogg");
    fs::create_directory(dir / "folder.ogg");
    ASSERT_EQ(::mkfifo((dir / "pipe.ogg").c_str(), 0600), 0);
    struct Written {
        const char* file;
        int format, rate, channels;
        double seconds;
    } written[] = {
        {"full.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 12},
        {"full.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, 12},
        {"full.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 12},
        {"full.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, 1, 12},
        {"song.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 1, 12},
        {"nine.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 9, 12},
        {"low.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4000, 1, 12},
        {"short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 1},
        {"long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, 16 * 60},
    };
    for (const auto& w : written) {
        std::vector<float> s(static_cast<size_t>(w.seconds * w.rate));
        // The tone holds 12 * 22050 = 264600 samples and repeats by index whatever the rate; the
        // 7680000 samples of long.wav go round it about 29 times.
        for (size_t i = 0; i < s.size(); ++i) s[i] = tone[i % tone.size()];
        ASSERT_TRUE(fixtures::Write(dir / w.file, w.format, s, w.rate, w.channels)) << w.file;
    }
    for (const char* f : {"full.wav", "full.flac", "full.ogg", "full.mp3"}) {
        EXPECT_EQ(Refusal(dir / f), "") << f;
        Truncate(dir / f, dir / (std::string("cut-") + f));
    }
    // The messages are prefixes, so details such as the exact position of the damage may vary. For
    // cut-full.wav the second is fixed: half the file less the whole header leaves slightly under
    // 6 s of samples, shown as 0:05.
    struct Case {
        const char* file;
        const char* message;  // the start of the message
    } cases[] = {
        {"missing.ogg", "cannot be opened (No such file or directory)"},
        {"notes.txt", "is not audio the game can read"},
        {"empty.ogg", "is empty (0 bytes)"},
        {"folder.ogg", "is not a regular file"},
        {"pipe.ogg", "is not a regular file"},  // and does not wait for a writer
        {"song.aiff", "is in a format the game does not import (AIFF"},
        {"nine.wav", "has 9 channels (at most 8)"},
        {"low.wav", "has a sample rate of 4000 Hz (8000 to 192000 Hz)"},
        {"short.wav", "is too short (1000 ms; at least 3 s)"},
        {"long.wav", "is 16:00 long; songs up to 15:00 can be imported"},
        {"cut-full.wav", "ends early at 0:05"},
        {"cut-full.flac", "is damaged at"},
        {"cut-full.ogg", "ends early at"},
        {"cut-full.mp3", "ends early at"},
    };
    // rfind with position 0 can match only at the start, so 0 means "begins with" and anything
    // else gives npos.
    for (const Case& c : cases)
        EXPECT_EQ(Refusal(dir / c.file).rfind(c.message, 0), 0u) << c.file << ": " << Refusal(dir / c.file);

    // The size limit holds before anything is decoded; a stream that runs past the time limit
    // stops there even when its header did not say.
    AudioDecoder::Limits small;
    small.maxBytes = 1000;
    EXPECT_EQ(Refusal(dir / "full.wav", small).rfind("is too large", 0), 0u);
    AudioDecoder::Limits brief;
    // The 12 s file is over this limit as a whole, so the message names its full length and not
    // the point where decoding stopped.
    brief.maxSeconds = 5;
    EXPECT_EQ(Refusal(dir / "full.wav", brief), "is 0:12 long; songs up to 0:05 can be imported");
    brief.maxSeconds = 4;  // the cut Ogg has lost its length and holds a little more than this
    EXPECT_EQ(Refusal(dir / "cut-full.ogg", brief).rfind("runs past 0:04", 0), 0u)
        << Refusal(dir / "cut-full.ogg", brief);
}

TEST(AudioDecoder, ReadsFromMemoryAsFromAFile) {
    TempDir dir;
    ASSERT_TRUE(fixtures::Write(dir / "a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                fixtures::Clicks(100, 1, 8, 22050), 22050, 2, "Memory Lane"));
    const std::string bytes = fixtures::ReadFile(dir / "a.flac");
    AudioDecoder d;
    std::string error;
    ASSERT_TRUE(d.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), {}, error))
        << error;
    EXPECT_EQ(d.GetInfo().format, "FLAC");
    EXPECT_EQ(d.GetInfo().title, "Memory Lane");
    std::vector<float> buf(2 * 1000);
    uint64_t frames = 0;
    for (size_t n; (n = d.Read(buf.data(), 1000)) > 0;) frames += n;
    // Frames do not depend on the channel count: 8 s give 176400, while counting samples of both
    // channels would give 352800. The last read is a partial one of 400.
    EXPECT_EQ(frames, 8u * 22050u);
    EXPECT_EQ(d.Error(), "");
    // 40 bytes end inside the FLAC header, whose marker and first metadata block take 42. The same
    // decoder object is opened again here.
    EXPECT_FALSE(d.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.data()), 40, {}, error));
}

TEST(AudioDecoder, CleanTextMakesTagsAndNamesSafeToShow) {
    struct Case {
        std::string in;
        // Counts characters, not bytes, with the ellipsis included: a limit of 10 keeps nine
        // letters plus one three-byte ellipsis.
        size_t max;
        std::string out;
    } cases[] = {
        {"Tiny Comet", 40, "Tiny Comet"},
        {"Caf\xE9 del Mar", 40, "Caf\xC3\xA9 del Mar"},  // Latin-1 tag
        {"Caf\xC3\xA9", 40, "Caf\xC3\xA9"},              // already UTF-8
        {"\xEF\xBB\xBF"
         "Bom",
         40, "Bom"},                                                   // byte-order mark
        {"  two\n\nlines\t\"quoted\"  ", 40, "two lines \"quoted\""},  // whitespace folded
        {"bell\x07\x1b[31m", 40, "bell[31m"},                          // controls dropped
        {"\xE2\x80\xAE"
         "evil",
         40, "evil"},                          // no direction overrides
        {"\xC0\xAF", 40, "\xC3\x80\xC2\xAF"},  // overlong: read as Latin-1
        {std::string(200, 'a'), 10, std::string(9, 'a') + "\xE2\x80\xA6"},
        {"", 40, ""},
        {std::string("nul\0byte", 8), 40, "nulbyte"},
    };
    // Some inputs are split into two literals because a hex escape would swallow a following
    // letter such as B or e. The embedded NUL needs the explicit length of 8, or the string would
    // end at "nul".
    for (const Case& c : cases) EXPECT_EQ(AudioDecoder::CleanText(c.in, c.max), c.out) << c.in;
}
