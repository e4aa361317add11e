/*
 * Plays generated clips through the audio engine under three outputs: a virtual clock moved by
 * hand, the dummy device running in real time, and the disk driver whose output is read back as
 * samples. Music is encoded in memory and decoded by the engine, so decoding is exercised along
 * with playback. The engine's state is global, so the fixture shuts it down after each test and
 * the next one can choose its output again. Exact times are asserted under the virtual clock, and
 * tolerances are used where real time passes.
 */
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/Audio.h"
#include "engine/Log.h"

using engine::Audio;
using engine::AudioClip;
using engine::AudioSource;

namespace {

// A short mono OGG Vorbis sine, made here so the test needs no asset.
std::vector<uint8_t> EncodeOgg(double seconds, float amplitude = 0.3f) {
    constexpr int kRate = 44100;
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, 1, kRate, 0.3f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    std::vector<uint8_t> out;
    ogg_page og;
    // Without flush a page comes out once libogg considers it full enough; with flush the
    // remaining packets are forced out in a page that may be small. Both are looped because one
    // call yields one page at most.
    auto emit = [&](bool flush) {
        while (flush ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            out.insert(out.end(), og.header, og.header + og.header_len);
            out.insert(out.end(), og.body, og.body + og.body_len);
        }
    };
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    // Flushing after the three headers makes the audio packets begin on a fresh page, as Ogg
    // Vorbis requires.
    emit(true);
    const int total = static_cast<int>(seconds * kRate);
    // The bound is inclusive so that one extra turn with n = 0 marks the end of the stream. For
    // one second that is 43 blocks of 1024 (44032 samples), one of 68, then the empty one, after
    // which done becomes 44101 and the loop ends.
    for (int done = 0; done <= total;) {
        int n = std::min(1024, total - done);
        if (n > 0) {
            // The buffer holds one array per channel, and channel 0 is the whole signal because
            // the stream is mono. Using done + i keeps the phase continuous across blocks.
            float** buf = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i)
                buf[0][i] = amplitude * std::sin(2 * 3.14159f * 440 * (done + i) / kRate);
        }
        vorbis_analysis_wrote(&vd, n);  // 0 ends the stream
        done += n > 0 ? n : 1;
        ogg_packet op;
        // The encoder holds samples back for its overlapping windows, so one write may give no
        // block or several. The write of 0 releases what is still held.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                emit(false);
            }
        }
    }
    // Pages still partly filled after the last packet would be lost without this flush.
    emit(true);
    // Torn down in reverse order of setup, because the block and the analysis state refer to the
    // info, which has to be cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

struct AudioTest : ::testing::Test {
    // Recent lines are cleared so that a search of the log does not match what an earlier test
    // wrote.
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Log::ClearRecent();
    }
    // Runs even when an ASSERT ends the test early, so an open device or a virtual clock does not
    // leak into the next test.
    void TearDown() override {
        Audio::Shutdown();
        engine::Log::SetQuiet(false);
    }
};

}  // namespace

// Time moves here by the amounts given to Step and by nothing else, so most positions can be
// compared exactly. The sequence matters: each block starts from the position the block before
// left behind.
TEST_F(AudioTest, VirtualClockFollowsStepsAndPauses) {
    ASSERT_TRUE(Audio::Init(true));
    EXPECT_TRUE(Audio::VirtualClock());
    auto clip = AudioClip::FromBytes(EncodeOgg(1.0), "song.ogg");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Length(), 1.0, 0.01);

    AudioSource music;
    music.music = true;
    music.clip = clip;
    music.SetTime(0.25);  // before Play: where it starts
    music.Play();
    EXPECT_EQ(Audio::CurrentMusic(), &music);
    // The start at 0.25 plus a step of 0.25 gives 0.5, which shows that the seek made before Play
    // was kept.
    Audio::Step(0.25f);
    EXPECT_DOUBLE_EQ(Audio::MusicTime(), 0.5);

    Audio::PauseAll();
    Audio::Step(0.25f);
    EXPECT_DOUBLE_EQ(music.GetTime(), 0.5);
    EXPECT_TRUE(music.IsPlaying());  // paused globally, not by itself
    Audio::ResumeAll();
    music.Pause();
    Audio::Step(0.25f);
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_DOUBLE_EQ(music.GetTime(), 0.5);
    music.Play();  // a paused source plays on from where it stopped
    Audio::Step(0.25f);
    EXPECT_DOUBLE_EQ(music.GetTime(), 0.75);

    // 0.75 + 0.5 = 1.25 is past the one second clip: the source stops, gives up its place as
    // current music and rewinds to 0, so the next Play starts from the beginning.
    Audio::Step(0.5f);  // past the end, not looping
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(Audio::CurrentMusic(), nullptr);
    EXPECT_DOUBLE_EQ(music.GetTime(), 0);

    music.loop = true;
    music.Play();
    // The two steps add up to 1.25, and looping carries the 0.25 past the end into the next round
    // instead of dropping it.
    Audio::Step(0.75f);
    Audio::Step(0.5f);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_NEAR(music.GetTime(), 0.25, 1e-6);

    // A second music source takes over the stream; sounds run beside it and end on their own.
    AudioSource other, click;
    other.music = true;
    other.clip = clip;
    other.Play();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(Audio::CurrentMusic(), &other);
    click.clip = AudioClip::Tone(880, 0.1f, 0.5f, "click");
    EXPECT_NEAR(click.clip->Length(), 0.1, 1e-3);
    click.Play();
    // 0.05 is inside the 0.1 second tone, and the next step brings it to 0.15, past its end, while
    // the music, also at 0.15, has most of its second left.
    Audio::Step(0.05f);
    EXPECT_TRUE(click.IsPlaying());
    Audio::Step(0.1f);
    EXPECT_FALSE(click.IsPlaying());
    EXPECT_TRUE(other.IsPlaying());
}

// Each input fails at a different depth: nothing at all, no known signature, a stream that stops
// after its first page, a valid signature followed by garbage, and a container without content.
// The answer must be a null clip and a log line naming the input.
TEST_F(AudioTest, BytesThatAreNotAudioAreRefused) {
    auto ogg = EncodeOgg(0.3);
    // The first page takes 58 bytes: 27 of page header, one segment length and the 30 byte
    // identification packet. The data thus starts as real Vorbis but lacks the other two headers
    // and any sound.
    std::vector<uint8_t> oggHeaderOnly(ogg.begin(), ogg.begin() + 58);
    // Keeps just the four byte page signature, then pads with the letter A to 4000 bytes.
    std::vector<uint8_t> oggThenJunk(ogg.begin(), ogg.begin() + 4);
    oggThenJunk.resize(4000, 0x41);
    // The RIFF size of 4 covers the WAVE tag alone, so the file is consistent but has neither a
    // format nor a data chunk.
    std::vector<uint8_t> wavWithoutData = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty.ogg", {}},
        {"text.ogg", {'<', 'h', 't', 'm', 'l', '>'}},
        {"cut.ogg", oggHeaderOnly},
        {"junk.ogg", oggThenJunk},
        {"empty.wav", wavWithoutData},
    };
    // Goes through the virtual clock first and an opened device second, since refusal must not
    // depend on the output in use.
    for (bool device : {false, true}) {
        // The last argument 0 leaves a driver chosen outside the test in place.
        if (device) setenv("SDL_AUDIODRIVER", "dummy", 0);
        Audio::Init(!device);
        for (auto& c : cases) {
            EXPECT_EQ(AudioClip::FromBytes(c.bytes, c.name), nullptr) << c.name;
            EXPECT_TRUE(engine::Log::Contains(std::string("AUDIO: [") + c.name + "] could not be decoded"))
                << c.name;
        }
        EXPECT_EQ(AudioClip::FromFile("/nonexistent/song.ogg"), nullptr);
        Audio::Shutdown();
    }
}

// Runs against real time, so the checks compare with the wall clock and leave room for buffering
// and scheduling.
TEST_F(AudioTest, DummyDevicePlaysMusicAndItsClockAdvancesSmoothly) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_TRUE(Audio::Init(false));
    ASSERT_FALSE(Audio::VirtualClock());
    EXPECT_STRNE(Audio::DriverName(), "virtual");

    auto clip = AudioClip::FromBytes(EncodeOgg(2.0), "song.ogg");
    ASSERT_TRUE(clip);
    AudioSource music;
    music.music = true;
    music.clip = clip;
    music.Play();
    ASSERT_TRUE(music.IsPlaying());

    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    double last = 0;
    while (clock::now() - start < std::chrono::milliseconds(400)) {
        // The step matches the sleep below, as a game frame would, while the position is expected
        // to follow the device.
        Audio::Step(0.005f);
        double t = Audio::MusicTime();
        ASSERT_GE(t, last);  // the beat clock never steps back
        last = t;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    double wall = std::chrono::duration<double>(clock::now() - start).count();
    EXPECT_GT(last, 0.2);
    // The margin of 0.15 seconds absorbs start-up and buffer delay; the check above it rules out a
    // clock that barely moved.
    EXPECT_NEAR(last, wall, 0.15);

    Audio::PauseAll();
    double paused = Audio::MusicTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Both real time and a step pass during the pause, and neither may move the music.
    Audio::Step(0.1f);
    EXPECT_DOUBLE_EQ(Audio::MusicTime(), paused);
    Audio::ResumeAll();

    music.SetTime(1.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Audio::Step(0.05f);
    // 1.5 plus 50 ms of playing gives 1.55, so the seek must take effect while the music is
    // running.
    EXPECT_NEAR(music.GetTime(), 1.55, 0.15);

    AudioSource click;
    click.clip = AudioClip::Tone(880, 0.05f, 0.5f, "click");
    click.Play();
    EXPECT_TRUE(click.IsPlaying());
    EXPECT_GE(click.channel, 0);
    // Four times the length of the 50 ms tone, so the device has time to finish it before Step
    // looks again.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Audio::Step(0.2f);
    EXPECT_FALSE(click.IsPlaying());
}

// Two cues asked for at once, half a second of music apart, start exactly half a second apart in
// the device's output: each starts on its own sample of the music, not on a buffer boundary.
TEST_F(AudioTest, CuesStartOnTheSampleOfTheMusicPositionTheyAskFor) {
    const std::string out = ::testing::TempDir() + "/cues.raw";
    std::remove(out.c_str());
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied before setenv is called, since changing the variable can invalidate the pointer
    // getenv returned.
    const std::string driver = before ? before : "";
    // Overwrites here, unlike the dummy tests, because the samples can be read back from this
    // driver alone.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    const bool opened = Audio::Init(false) && std::string(Audio::DriverName()) == "disk";
    // A driver chosen outside is put back as soon as the device is open, which also covers the
    // skip below.
    if (!driver.empty()) setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    if (!opened) GTEST_SKIP() << "no disk audio driver";

    AudioSource music;
    music.music = true;
    // Amplitude 0 gives music with a running position but no sound, so what is loud in the output
    // comes from the cues.
    music.clip = AudioClip::FromBytes(EncodeOgg(2.0, 0), "silence.ogg");
    ASSERT_TRUE(music.clip);
    music.Play();
    auto tone = AudioClip::Tone(1000, 0.05f, 0.8f, "tone");
    // The 0.5 seconds between the two positions is 0.5 * 44100 = 22050 frames, the distance
    // checked at the end.
    Audio::PlayCue(tone.get(), 1, 0.2037);
    Audio::PlayCue(tone.get(), 1, 0.7037);
    Audio::PlayCue(tone.get(), 1, 9.0);  // past the song: never starts
    // Long enough for the later cue to start at about 0.70 seconds and sound for 0.05.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    Audio::Step(1);
    // Shut down before the file is read, so the device no longer writes to it.
    Audio::Shutdown();

    FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Room for two seconds of 16-bit stereo at 44100 frames a second; the resize then cuts it to
    // what was really read.
    std::vector<int16_t> pcm(44100 * 4);
    pcm.resize(std::fread(pcm.data(), sizeof(int16_t), pcm.size(), f));
    std::fclose(f);
    // Onsets: the first loud frame after a stretch of silence.
    std::vector<size_t> onsets;
    // Counts frames since the last loud one. A new onset needs more than 2000, about 45 ms, so the
    // few quiet frames where the 1000 Hz tone crosses zero do not split one cue into many.
    size_t quiet = 1000;
    // Samples are interleaved, so a step of 2 looks at the left channel alone and i / 2 is the
    // frame number.
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        if (std::abs(pcm[i]) > 200) {
            if (quiet > 2000) onsets.push_back(i / 2);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    ASSERT_EQ(onsets.size(), 2u) << "two cues sound, the third waits for a position never reached";
    const long apart = static_cast<long>(onsets[1] - onsets[0]);
    EXPECT_NEAR(apart, 22050, 2) << "half a second of music apart, to the sample";
    std::remove(out.c_str());
}
