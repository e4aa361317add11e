#include <algorithm>
#include <cmath>

#include "SongsFixture.h"

// The music never runs out while it plays: past its loop it goes back a whole number of beats.
TEST_F(SongsTest, PlayingMusicLoopsBackByWholeBeatsAndNeverReachesTheFileEnd) {
    struct Case {
        const char* name;
        float start;
        int32_t duration;  // 0: at the start; 200: past the 86 s file
        int32_t bpm;
    };
    for (const Case& c : {Case{"inside the file", 1.5f, 60, 100}, Case{"duration at the start", 1.5f, 0, 100},
                          Case{"duration past the file", 1.0f, 200, 120}}) {
        SCOPED_TRACE(c.name);
        engine::Tweens::KillAll();
        BuildScene();
        SongList list;
        list.data.push_back({1, "Loop", "packaged.ogg", c.bpm, c.start, c.duration, 0, "DEFAULT"});
        songs_->SetList(list);
        ASSERT_TRUE(LoadAndWait(0));
        auto* source = songs_->source;
        const double length = source->clip->Length();
        const double beat = 60.0 / c.bpm;
        // Where the loop must end by: the catalogue's duration when it is usable, else the file.
        const double limit = c.duration > c.start && c.duration < length ? c.duration : length;

        songs_->Play();
        Frames(130);
        source->SetTime(limit - 3);
        double last = source->GetTime(), highest = last, drop = 0;
        int jumps = 0;
        for (int i = 0; i < 6 * 60; ++i) {
            Frames(1);
            const double now = source->GetTime();
            highest = std::max(highest, now);
            if (now < last) {
                ++jumps;
                drop = last - now + 1.0 / 60;
            }
            last = now;
        }
        EXPECT_EQ(jumps, 1);
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_LT(highest, limit);
        EXPECT_GE(last, c.start);
        // Whole beats, and about as many as fit between the start and the limit.
        const double beats = drop / beat;
        EXPECT_NEAR(beats, std::round(beats), 1e-3);
        EXPECT_GT(drop, limit - c.start - beat - ControllerSongs::kLoopMargin);
    }
}
