#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "HttpServer.h"
#include "TempDir.h"
#include "engine/Resources.h"
#include "engine/Web.h"
#include "tests/support/HostileServer.h"

using engine::Web;
using engine::WebRequest;

namespace {

// TearDown runs before the members are destroyed, so the worker is stopped while the server it may
// be talking to still exists.
struct WebTest : ::testing::Test {
    HttpServer server;
    void TearDown() override { Web::Shutdown(); }
};

}  // namespace

TEST_F(WebTest, DownloadReportsProgressAndDeliversTheWholeBody) {
    auto r = WebRequest::Get(server.Url("/file"));
    bool sawPartial = false;
    // Polled instead of using WaitFor, so that progress can be sampled while the body is still
    // arriving.
    while (!r->IsDone()) {
        float p = r->Progress();
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 1.0f);
        if (p > 0 && p < 1) sawPartial = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // This needs a transfer that outlasts a few of the 1 ms sleeps; a body that arrived between
    // two polls would never show a value strictly between 0 and 1.
    EXPECT_TRUE(sawPartial);
    EXPECT_FALSE(r->Failed()) << r->Error();
    EXPECT_EQ(r->ResponseCode(), 200);
    EXPECT_EQ(r->Progress(), 1.0f);
    EXPECT_EQ(r->Bytes(), HttpServer::Body());
    // The request is still held here, so Pending counts unfinished work and not live handles.
    EXPECT_EQ(Web::Pending(), 0);
}

TEST_F(WebTest, RedirectsAreFollowedAndPostSendsItsBody) {
    // Both requests start before either is waited for, so they may be under way together and must
    // not mix up their answers.
    auto redirected = WebRequest::Get(server.Url("/redirect"));
    auto posted = WebRequest::Post(server.Url("/echo"), "{\"score\":12}");
    ASSERT_TRUE(redirected->WaitFor(10));
    ASSERT_TRUE(posted->WaitFor(10));
    EXPECT_EQ(redirected->Bytes(), HttpServer::Body()) << redirected->Error();
    EXPECT_EQ(posted->Text(), "{\"score\":12}") << posted->Error();
}

TEST_F(WebTest, FailuresCarryCurlsMessageAndNoBody) {
    TempDir dir;
    struct Case {
        std::string url;
        std::string errorFragment;
    } cases[] = {
        {server.Url("/missing"), "The requested URL returned error: 404"},
        {server.Url("/drop"), "transfer closed with"},  // fewer bytes than announced
        {"file://" + dir.path + "/nothing.ogg", "Couldn't open file"},
        {"file:///", ""},  // a folder, not a file
        {"gopher://127.0.0.1/", ""},
    };
    for (const auto& c : cases) {
        auto r = WebRequest::Get(c.url);
        ASSERT_TRUE(r->WaitFor(10)) << c.url;
        EXPECT_TRUE(r->Failed()) << c.url;
        EXPECT_NE(r->Error().find(c.errorFragment), std::string::npos) << c.url << ": " << r->Error();
        // This matters most for /drop, where part of a body can arrive before the failure: a
        // truncated download is never handed out as data.
        EXPECT_TRUE(r->Bytes().empty()) << c.url;
    }
}

TEST_F(WebTest, LocalFilesAndAbort) {
    TempDir dir;
    std::ofstream(dir / "song.ogg", std::ios::binary) << "OggS and more";
    auto local = WebRequest::Get("file://" + dir.path + "/song.ogg");
    ASSERT_TRUE(local->WaitFor(10));
    EXPECT_FALSE(local->Failed()) << local->Error();
    EXPECT_EQ(local->Text(), "OggS and more");

    auto slow = WebRequest::Get(server.Url("/file"));
    slow->Abort();
    // An aborted request also counts as done, so a caller that waits on it is released instead of
    // running into its timeout.
    ASSERT_TRUE(slow->WaitFor(10));
    EXPECT_TRUE(slow->Failed());
    EXPECT_TRUE(slow->Bytes().empty());

    // After a shutdown the worker starts again on the next request.
    Web::Shutdown();
    auto again = WebRequest::Get("file://" + dir.path + "/song.ogg");
    ASSERT_TRUE(again->WaitFor(10));
    EXPECT_EQ(again->Text(), "OggS and more");
}

// Requests are kept records: one that no one holds any more is used again, and starts clean.
TEST_F(WebTest, ARecordUsedAgainCarriesNothingOfItsLastRequest) {
    TempDir dir;
    // The two lengths differ widely so that leftovers show: a short answer in a record that last
    // held 5000 bytes must still be exactly "short".
    std::ofstream(dir / "long.ogg", std::ios::binary) << std::string(5000, 'L');
    std::ofstream(dir / "short.ogg", std::ios::binary) << "short";
    const std::string longUrl = "file://" + dir.path + "/long.ogg",
                      shortUrl = "file://" + dir.path + "/short.ogg";

    // A held answer stays as it was while later requests come and go.
    auto held = WebRequest::Get(longUrl);
    // This handle is kept through the whole loop, so its record must not be given to any of the 40
    // requests that follow.
    ASSERT_TRUE(held->WaitFor(10));
    // The kinds follow each other as answered, aborted, missing. Round 2 fails right after an
    // abort and round 3 succeeds right after a failure, so a stale message or failed flag would be
    // noticed. Each handle is released at the end of its round, which frees the record for the
    // next.
    for (int i = 0; i < 40; ++i) {
        // Aborted, failed and answered requests in turn, each dropped once read.
        const int kind = i % 3;
        auto r = WebRequest::Get(kind == 1   ? server.Url("/file")
                                 : kind == 2 ? "file:///no/such/file"
                                             : shortUrl);
        if (kind == 1) r->Abort();
        ASSERT_TRUE(r->WaitFor(10));
        if (kind == 0) {
            EXPECT_FALSE(r->Failed()) << i << ": " << r->Error();
            EXPECT_EQ(r->Text(), "short") << i;
            EXPECT_EQ(r->Url(), shortUrl);
        } else {
            EXPECT_TRUE(r->Failed()) << i;
            EXPECT_TRUE(r->Bytes().empty()) << i;
            // The comparison works both ways: an aborted request must carry exactly this text, and
            // a missing file must carry some other one.
            EXPECT_EQ(r->Error() == "Request aborted", kind == 1) << i << ": " << r->Error();
        }
    }
    EXPECT_FALSE(held->Failed());
    EXPECT_EQ(held->Bytes().size(), 5000u);
    EXPECT_EQ(held->Url(), longUrl);

    // A post's method and body go with it: a get in its record after it sends no body.
    auto post = WebRequest::Post(server.Url("/echo"), "posted body");
    ASSERT_TRUE(post->WaitFor(10));
    EXPECT_EQ(post->Text(), "posted body") << post->Error();
    // Released before the Get, because a record that is still held is not used again and the check
    // would then prove nothing.
    post.reset();
    auto get = WebRequest::Get(server.Url("/echo"));
    ASSERT_TRUE(get->WaitFor(10));
    EXPECT_FALSE(get->Failed()) << get->Error();
    EXPECT_EQ(get->Text(), "");
}

// Every transfer ends within its bounds whatever the peer does, through the normal failure path.
TEST(WebBounds, HostileServersEndInTheirBound) {
    HostileServer server;
    // The limits are small enough for each case to end well before WaitFor(10) gives up. 1 << 20
    // is 1048576, the number expected in the size messages.
    engine::WebLimits limits;
    limits.maxBytes = 1 << 20;
    limits.firstByteSeconds = 0.5;
    limits.totalSeconds = 2;
    struct Case {
        const char* path;
        const char* error;
    };
    std::vector<Case> cases = {
        {"/silent", "no answer within 0.5 s"},
        {"/huge", "larger than the limit of 1048576 bytes"},
        {"/endless", "larger than the limit of 1048576 bytes"},
        {"/trickle", "timed out"},
    };
    // Added only when Bomb() has something to send; otherwise the case is left out and does not
    // count as a failure.
    if (!HostileServer::Bomb().empty()) cases.push_back({"/bomb", "larger than the limit of 1048576 bytes"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = WebRequest::Get(server.Url(c.path), limits);
        ASSERT_TRUE(r->WaitFor(10));
        EXPECT_TRUE(r->Failed());
        EXPECT_NE(r->Error().find(c.error), std::string::npos) << r->Error();
        EXPECT_TRUE(r->Bytes().empty());
    }
    // The same limits must let an ordinary 1024-byte answer through, and the worker must still be
    // usable after all the failures above.
    auto ok = WebRequest::Get(server.Url("/ok"), limits);
    ASSERT_TRUE(ok->WaitFor(10));
    EXPECT_EQ(ok->Bytes().size(), 1024u) << ok->Error();
    Web::Shutdown();
}

// A peer that never answers cannot hold the game at exit.
TEST(WebBounds, ShutdownDoesNotWaitForAPeer) {
    HostileServer server;
    auto r = WebRequest::Get(server.Url("/silent"));  // the default bounds: 15 s to the first byte
    // Gives the worker time to get into the transfer, so that Shutdown meets a request already
    // waiting for its first byte and not one still queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    Web::Shutdown();
    // Waiting out the 15 s bound would take nearly 15 s more, so 5 s tells the two behaviours
    // apart and leaves room for a slow machine.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    // The handle outlives the shutdown and must be finished by it, or code polling IsDone would
    // loop forever.
    ASSERT_TRUE(r->IsDone());
    EXPECT_EQ(r->Error(), "Request aborted");
}

// file:// reads regular files only: a FIFO with no writer, a device that never ends, a folder or
// a file over the limit fail at once instead of blocking the worker.
TEST(WebBounds, LocalFilesAreRegularFilesWithinTheLimit) {
    TempDir dir;
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so
    // the file type has to be checked without such an open.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::ofstream(dir / "big.bin", std::ios::binary) << std::string(4096, 'b');
    std::ofstream(dir / "100% odd #name?.ogg", std::ios::binary) << "odd";
    engine::WebLimits small;
    // Below the 4096 bytes of big.bin, so that file is refused for its size alone.
    small.maxBytes = 1000;
    struct Case {
        std::string url;
        const char* error;
    } cases[] = {
        {"file://" + dir.path + "/pipe", "it is not a regular file"},
        {"file:///dev/zero", "it is not a regular file"},
        {"file:///dev/urandom", "it is not a regular file"},
        {"file://" + dir.path, "it is a folder"},
        {"file://" + dir.path + "/big.bin", "larger than the limit of 1000 bytes"},
        {"file://remote.example/etc/hostname", "not a local path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = WebRequest::Get(c.url, small);
        ASSERT_TRUE(r->WaitFor(5));
        EXPECT_TRUE(r->Failed());
        EXPECT_NE(r->Error().find(c.error), std::string::npos) << r->Error();
    }
    // Pasted in raw, "#" and "?" would end the path and "%" would start an escape. FileUrl escapes
    // them, and the request must decode them back to the name on disk.
    auto odd = WebRequest::Get(Web::FileUrl(dir / "100% odd #name?.ogg"));
    ASSERT_TRUE(odd->WaitFor(5));
    EXPECT_EQ(odd->Text(), "odd") << odd->Error();
    Web::Shutdown();
}

TEST(WebPaths, UrlsStayUnderTheirBase) {
    TempDir dir;
    std::filesystem::create_directories(dir / "cdn/Songs");
    // A link below the base that leads out of it. Its text looks like an inside path, so only
    // resolving it on disk shows where it ends.
    std::filesystem::create_symlink("/etc", dir / "cdn/Songs/out");
    struct Case {
        std::string base, url;
        bool inside;
    };
    const std::string files = "file://" + dir.path + "/cdn/Songs/";
    // A url is inside only with the same scheme, host and folder as the base and something after
    // it; the base itself is not. Escapes are decoded before judging: "..%2fx" becomes "../x", and
    // %5c, a backslash, separates as well. The file need not exist, as a.ogg is never created.
    const std::vector<Case> cases = {
        {"https://cdn.example/Songs/", "https://cdn.example/Songs/a.ogg", true},
        // Servers that decode %2F would walk out: the decoded path decides.
        {"https://cdn.example/Songs/", "https://cdn.example/Songs/" + Web::EscapeSegment("../../x"), false},
        {"https://cdn.example/Songs/", "https://cdn.example/Songs/" + Web::EscapeSegment("a b%.ogg"), true},
        {"https://cdn.example/Songs/", "https://cdn.example/Songs/../x", false},
        {"https://cdn.example/Songs/", "https://cdn.example/Songs/%2e%2e/x", false},
        {"https://cdn.example/Songs/", "https://cdn.example/Songs/..%2fx", false},
        {"https://cdn.example/Songs/", "https://cdn.example/Songs/..%5cx", false},
        {"https://cdn.example/Songs/", "https://cdn.example/Songsx/a.ogg", false},
        {"https://cdn.example/Songs/", "https://evil.example/Songs/a.ogg", false},
        {"https://cdn.example/Songs/", "http://cdn.example/Songs/a.ogg", false},
        {"https://cdn.example/Songs/", "https://cdn.example/Songs/", false},
        {files, files + "a.ogg", true},
        {files, files + "%2e%2e%2f%2e%2e%2fprefs.db", false},
        {files, files + "out/passwd", false},  // through a link
    };
    for (const auto& c : cases) EXPECT_EQ(Web::IsUrlInside(c.base, c.url), c.inside) << c.url;
    // EscapeSegment takes a single name, so a slash becomes %2F and cannot add a level; the dots
    // stay as they are. FileUrl takes a whole path and keeps its slashes.
    EXPECT_EQ(Web::EscapeSegment("a b/../%.ogg"), "a%20b%2F..%2F%25.ogg");
    EXPECT_EQ(Web::FileUrl("/tmp/a b%.ogg"), "file:///tmp/a%20b%25.ogg");
    // The plain path check follows the same rules: a file that does not exist yet may be inside,
    // while a link or ".." that leads out is not.
    EXPECT_TRUE(engine::IsPathInside(dir / "cdn", dir / "cdn/Songs/a.ogg"));
    EXPECT_FALSE(engine::IsPathInside(dir / "cdn", dir / "cdn/Songs/out/passwd"));
    EXPECT_FALSE(engine::IsPathInside(dir / "cdn", dir / "cdn/../x"));
}
