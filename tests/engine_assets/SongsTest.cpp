// The generated songs: the kick lands on every beat to the sample, and every catalogue song is
// built into the folder the game looks in (packaged streaming assets or the local CDN).
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/SongSynth.h"

namespace fs = std::filesystem;
using tools::SongRow;

namespace {

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string, which
// the caller has to notice.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A parse failure is recorded with the parser's own message, but the rows are still returned, so
// callers check the count before they index into them.
std::vector<SongRow> Catalogue() {
    std::vector<SongRow> rows;
    std::string error;
    EXPECT_TRUE(tools::ParseSongCatalogue(ReadFile(TAPPORI_SOURCE_DIR "/data/Json/structure.songs.json"),
                                          rows, error))
        << error;
    return rows;
}

// Mean loudness over the half-open range [from, to). The range must be non-empty and lie inside x:
// the sum is divided by its length and the indices are not checked.
double MeanAbs(const std::vector<float>& x, int64_t from, int64_t to) {
    double sum = 0;
    for (int64_t i = from; i < to; ++i) sum += std::fabs(x[i]);
    return sum / double(to - from);
}

// Keeps channel 0 only, which is the whole signal for the mono songs. If the file cannot be opened
// the result is empty and info is left untouched; a read result of zero or below ends the loop.
std::vector<float> Decode(const std::string& path, vorbis_info& info) {
    OggVorbis_File vf;
    std::vector<float> out;
    if (ov_fopen(path.c_str(), &vf) != 0) return out;
    // Copied by value, because the pointer belongs to vf and is no longer valid after ov_clear.
    info = *ov_info(&vf, -1);
    float** pcm;
    int section;
    long n;
    while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0) out.insert(out.end(), pcm[0], pcm[0] + n);
    ov_clear(&vf);
    return out;
}

}  // namespace

TEST(Songs, KickStartsExactlyOnEveryBeat) {
    // Tempos whose beats fall between samples, and start offsets of the catalogue's kind.
    const SongRow cases[] = {
        {1, "a", "a.ogg", 90, 1.0, 20}, {2, "b", "b.ogg", 135, 1.2, 20}, {3, "c", "c.ogg", 148, 1.55, 20}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.bpm);
        const auto x = tools::RenderSong(row);
        ASSERT_EQ(int64_t(x.size()), tools::SongSamples(row));
        // The window stops 10 samples short of the first beat so that the kick itself stays out of
        // the mean.
        EXPECT_LT(MeanAbs(x, 0, tools::BeatSample(row, 0) - 10), 0.2) << "the intro stays soft";
        int beats = 0;
        // Leaves out the last four seconds of the song, and the 600 samples of margin keep the
        // windows read below inside the buffer.
        for (int64_t n = 0; tools::BeatSample(row, n) + 600 < int64_t(x.size()) - 4 * tools::kSampleRate;
             ++n, ++beats) {
            const int64_t s = tools::BeatSample(row, n);
            // Comparing neighbouring samples pins the onset exactly: a kick starting even one
            // sample late would show no jump at s.
            EXPECT_GT(std::fabs(x[s]) - std::fabs(x[s - 1]), 0.25)
                << "beat " << n << " does not start at sample " << s;
            EXPECT_GT(MeanAbs(x, s, s + 200), 3 * MeanAbs(x, s - 200, s)) << "beat " << n;
        }
        // Guards against a loop that hardly ran and therefore passed without checking anything.
        EXPECT_GT(beats, 20);
    }
}

TEST(Songs, SameRowRendersTheSameAudio) {
    const SongRow row{7, "x", "x.ogg", 120, 1.0, 8};
    // Exact float equality over two renders: noise in the synth has to come from a repeatable
    // source, not from a clock or shared random state.
    EXPECT_EQ(tools::RenderSong(row), tools::RenderSong(row));
}

TEST(Songs, CatalogueRowsThatCannotBeBuiltAreRefused) {
    // In order: no JSON at all, no "data" array, a path that climbs out of its folder, an empty
    // path, a zero tempo, and a tempo given as text.
    const char* bad[] = {
        "not json",
        R"({"rows": []})",
        R"({"data": [{"ID": 1, "Name": "x", "Path": "../x.ogg", "BMP": 100, "Starttime": 1, "Duration": 60}]})",
        R"({"data": [{"ID": 1, "Name": "x", "Path": "", "BMP": 100, "Starttime": 1, "Duration": 60}]})",
        R"({"data": [{"ID": 1, "Name": "x", "Path": "x.ogg", "BMP": 0, "Starttime": 1, "Duration": 60}]})",
        R"({"data": [{"ID": 1, "Name": "x", "Path": "x.ogg", "BMP": "fast", "Starttime": 1, "Duration": 60}]})",
    };
    for (const char* text : bad) {
        // Fresh for each case, so a message left by an earlier row cannot satisfy the check for a
        // non-empty error.
        std::vector<SongRow> rows;
        std::string error;
        EXPECT_FALSE(tools::ParseSongCatalogue(text, rows, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Songs, EveryCatalogueSongIsBuiltWhereTheGameLooks) {
    std::set<std::string> packaged;
    // The build passes the packaged songs as one comma-separated string. Names are not trimmed, so
    // they must equal the catalogue paths exactly.
    std::stringstream ss(TAPPORI_PACKAGED_SONGS);
    for (std::string s; std::getline(ss, s, ',');) packaged.insert(s);
    const auto rows = Catalogue();
    ASSERT_GE(rows.size(), 8u);
    ASSERT_TRUE(packaged.count(rows[0].path)) << "the first song must play offline at start-up";

    bool checkedBeats = false;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const std::string inPackage = std::string(TAPPORI_DATA_DIR) + "/StreamingAssets/" + row.path;
        const std::string onCdn = std::string(TAPPORI_CDN_DIR) + "/Songs/" + row.path;
        const bool isPackaged = packaged.count(row.path) != 0;
        // Each song must be in exactly one of the two places; a stale copy in the other folder
        // fails as well.
        EXPECT_EQ(fs::exists(inPackage), isPackaged);
        EXPECT_EQ(fs::exists(onCdn), !isPackaged);
        const std::string path = isPackaged ? inPackage : onCdn;

        OggVorbis_File vf;
        // ASSERT, because the calls below need an opened file.
        ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0);
        EXPECT_EQ(ov_info(&vf, -1)->channels, 1);
        EXPECT_EQ(ov_info(&vf, -1)->rate, tools::kSampleRate);
        // Length may differ from the synth's count by up to 64 samples.
        EXPECT_NEAR(double(ov_pcm_total(&vf, -1)), double(tools::SongSamples(row)), 64.0);
        ov_clear(&vf);

        if (!checkedBeats) {
            // Through the codec the kick still opens within a few milliseconds of each beat.
            checkedBeats = true;
            vorbis_info info;
            // Only the first catalogue row is decoded in full; the other songs are checked by
            // header and length. That row must be long enough for the 100 beats read below.
            const auto x = Decode(path, info);
            for (int64_t n = 0; n < 100; ++n) {
                const int64_t s = tools::BeatSample(row, n);
                // The quiet window ends 220 samples before the beat, since a lossy codec can smear
                // a sharp onset slightly ahead of itself. The test on the raw render needs no such
                // gap.
                EXPECT_GT(MeanAbs(x, s, s + 220), 3 * MeanAbs(x, s - 660, s - 220)) << "beat " << n;
            }
        }
    }
}
