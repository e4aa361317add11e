// The download cache: names, the read-or-download decision, and real downloads from a local
// server (progress, writing the copy, errors).
#include "SongsFixture.h"

namespace {

using CachingType = ResouceDownloadWithCache::CachingType;

// What one load handed to its callbacks, kept for checking afterwards. The progress values stay in
// the order they came, and bytes stays empty when the answer had no request.
struct Result {
    bool called = false;
    bool hadRequest = false;
    std::string path;
    std::vector<float> progress;
    std::vector<uint8_t> bytes;
};

}  // namespace

TEST_F(SongsTest, CacheNamesAreAStableHashWithTheTypeExtension) {
    // FNV-1a of "a" is 0xE40C292C: the same on every run and every machine.
    EXPECT_EQ(ResouceDownloadWithCache::Hash("a"), 3826002220u);
    struct Case {
        CachingType type;
        std::string name;
    };
    // The hash is the same for all four types and just the ending differs; TEXTASSET has none.
    for (const auto& c : std::vector<Case>{{CachingType::TEXTURE, "3826002220.jpg"},
                                           {CachingType::TEXTASSET, "3826002220"},
                                           {CachingType::VIDEO, "3826002220.mp4"},
                                           {CachingType::AUDIO, "3826002220.mp3"}})
        EXPECT_EQ(ResouceDownloadWithCache::GetHashString(c.type, "a"), c.name);

    // The version is part of the name: a new ID means a new file.
    const std::string url = "http://cdn/Songs/x.ogg";
    EXPECT_EQ(ResouceDownloadWithCache::CachePath(url, 3, CachingType::AUDIO),
              engine::Resources::TemporaryCachePath() + "/" +
                  ResouceDownloadWithCache::GetHashString(CachingType::AUDIO, "3" + url));
    EXPECT_NE(ResouceDownloadWithCache::CachePath(url, 3, CachingType::AUDIO),
              ResouceDownloadWithCache::CachePath(url, 4, CachingType::AUDIO));
}

class CacheRoutineTest : public SongsTest {
protected:
    // Starts a load and runs the game until its answer arrives, so tests can treat it as a plain
    // call. If no answer comes, the test is marked as failed and the result returns with called
    // still false.
    Result Load(const std::string& url, int version) {
        // Shared with both callbacks, so an answer that comes after Load has given up still writes
        // to living memory.
        auto r = std::make_shared<Result>();
        auto* cache = ResouceDownloadWithCache::Instance();
        cache->CoroutineLoadFromCacheOrDownload(
            url, version, CachingType::AUDIO, [r](float p) { r->progress.push_back(p); },
            [r](std::shared_ptr<engine::WebRequest> request, const std::string& path) {
                r->called = true;
                r->hadRequest = request != nullptr;
                if (request) r->bytes = request->Bytes();
                r->path = path;
            });
        EXPECT_TRUE(RunUntil([&] { return r->called; }));
        return *r;
    }
};

TEST_F(CacheRoutineTest, DownloadReportsProgressWritesTheCopyAndTheSecondLoadReadsIt) {
    BuildScene(false);
    const std::string url = server_.Url("/Songs/second.ogg");
    const Result first = Load(url, 2);
    EXPECT_TRUE(first.hadRequest);
    EXPECT_EQ(first.path, ResouceDownloadWithCache::CachePath(url, 2, CachingType::AUDIO));
    // The copy on disk and the bytes handed to the caller are compared separately, as either could
    // be wrong alone.
    EXPECT_EQ(ReadBytes(first.path), OggBytes());
    EXPECT_EQ(first.bytes, OggBytes());
    ASSERT_FALSE(first.progress.empty());
    EXPECT_FLOAT_EQ(first.progress.back(), 1.0f);
    // Progress may repeat a value but never go back.
    EXPECT_TRUE(std::is_sorted(first.progress.begin(), first.progress.end()));
    // At least one value strictly between 0 and 1 shows that progress is reported during the
    // transfer and not just at its ends.
    EXPECT_TRUE(
        std::any_of(first.progress.begin(), first.progress.end(), [](float p) { return p > 0 && p < 1; }));
    // The expected text ends in a backslash and the letter n, not in a line break.
    EXPECT_TRUE(
        engine::Log::Contains("Didn't find a file in the cache. Proceeding to download from url.\\n"));
    EXPECT_EQ(server_.Requests("/Songs/second.ogg"), 1);

    // Without this the message of the first load would still be found by the check at the end.
    engine::Log::ClearRecent();
    const Result second = Load(url, 2);
    EXPECT_EQ(second.path, first.path);
    // Load takes bytes from a request, so a cache hit must hand one over as well.
    EXPECT_EQ(second.bytes, OggBytes());
    EXPECT_EQ(server_.Requests("/Songs/second.ogg"), 1);  // read from the cache
    EXPECT_FALSE(engine::Log::Contains("Didn't find a file in the cache"));
}

TEST_F(CacheRoutineTest, VersionDecidesWhetherTheCacheIsReadAndWritten) {
    struct Case {
        int version;
        bool written;
        int requestsForTwoLoads;
    };
    BuildScene(false);
    // Version 0 writes a copy but doesn't read it back, so two loads make two requests. Version -1
    // does neither. Version 5 does both, and its second load needs no request.
    for (const auto& c : std::vector<Case>{{0, true, 2}, {-1, false, 2}, {5, true, 1}}) {
        SCOPED_TRACE(c.version);
        const std::string name = "/Songs/third.ogg";
        // The version in the query gives each case its own address, so its request count isn't
        // mixed with the others.
        const std::string url = server_.Url(name + "?v=" + std::to_string(c.version));
        server_.Put(name + "?v=" + std::to_string(c.version), OggBytes());
        const std::string path = ResouceDownloadWithCache::CachePath(url, c.version, CachingType::AUDIO);
        Load(url, c.version);
        EXPECT_EQ(std::filesystem::exists(path), c.written);
        Load(url, c.version);
        EXPECT_EQ(server_.Requests(name + "?v=" + std::to_string(c.version)), c.requestsForTwoLoads);
    }
}

TEST_F(CacheRoutineTest, FailedDownloadsReportAnEmptyPathAndLeaveNoCopy) {
    BuildScene(false);
    for (const std::string name : {"/Songs/missing.ogg", "/drop/Songs/fourth.ogg"}) {
        SCOPED_TRACE(name);
        // Each address has to log its own error; a message left from the previous one would hide a
        // silent failure.
        engine::Log::ClearRecent();
        const std::string url = server_.Url(name);
        const Result r = Load(url, 4);
        EXPECT_FALSE(r.hadRequest);
        // A failure is still answered: the callback runs, with no request and an empty path.
        EXPECT_EQ(r.path, "");
        EXPECT_TRUE(engine::Log::Contains("Error downloading file :: "));
        // A copy left under this name could be taken for a good file by the next load of the same
        // version.
        EXPECT_FALSE(
            std::filesystem::exists(ResouceDownloadWithCache::CachePath(url, 4, CachingType::AUDIO)));
    }
    // No server at all.
    const Result closed = Load("http://127.0.0.1:1/Songs/x.ogg", 1);
    EXPECT_EQ(closed.path, "");
}

TEST_F(CacheRoutineTest, ARoutineStartedFromAnAnswerGetsItsOwnPathAndRequest) {
    BuildScene(false);
    auto* cache = ResouceDownloadWithCache::Instance();
    const std::string first = server_.Url("/Songs/second.ogg"), second = server_.Url("/Songs/third.ogg");
    std::vector<std::string> paths;
    std::vector<size_t> sizes;
    // Each answer starts the next load, in the slot the answered one leaves, three times over.
    std::function<void(int)> start = [&](int n) {
        // n runs from 0 to 3, which gives versions 2, 3, 4 and 5 and swaps between the two
        // addresses, so no two loads share a cache name. No progress callback is passed.
        cache->CoroutineLoadFromCacheOrDownload(
            n % 2 ? second : first, 2 + n, CachingType::AUDIO, nullptr,
            [&, n](std::shared_ptr<engine::WebRequest> request, const std::string& path) {
                // Noted before the next load starts, so the lists keep the order of the answers. A
                // missing request counts as size 0 and fails the check below.
                paths.push_back(path);
                sizes.push_back(request ? request->Bytes().size() : 0);
                if (n < 3) start(n + 1);
            });
    };
    start(0);
    // The callbacks hold start and the lists by reference, so the test has to stay here until the
    // fourth answer has come.
    ASSERT_TRUE(RunUntil([&] { return paths.size() == 4; }));
    EXPECT_EQ(paths, (std::vector<std::string>{CacheFile("second.ogg", 2), CacheFile("third.ogg", 3),
                                               CacheFile("second.ogg", 4), CacheFile("third.ogg", 5)}));
    EXPECT_EQ(sizes, std::vector<size_t>(4, OggBytes().size()));
    // Every load in the chain must have given up its slot, including those started from inside an
    // answer.
    EXPECT_EQ(cache->Running(), 0);
    for (const auto& path : paths) EXPECT_EQ(ReadBytes(path), OggBytes()) << path;
}
