#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "HttpServer.h"
#include "TempDir.h"
#include "engine/Web.h"

using engine::Web;
using engine::WebRequest;

namespace {

struct WebTest : ::testing::Test {
    HttpServer server;
    void TearDown() override { Web::Shutdown(); }
};

}  // namespace

TEST_F(WebTest, DownloadReportsProgressAndDeliversTheWholeBody) {
    auto r = WebRequest::Get(server.Url("/file"));
    bool sawPartial = false;
    while (!r->IsDone()) {
        float p = r->Progress();
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 1.0f);
        if (p > 0 && p < 1) sawPartial = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(sawPartial);
    EXPECT_FALSE(r->Failed()) << r->Error();
    EXPECT_EQ(r->ResponseCode(), 200);
    EXPECT_EQ(r->Progress(), 1.0f);
    EXPECT_EQ(r->Bytes(), HttpServer::Body());
    EXPECT_EQ(Web::Pending(), 0);
}

TEST_F(WebTest, RedirectsAreFollowedAndPostSendsItsBody) {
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
    ASSERT_TRUE(slow->WaitFor(10));
    EXPECT_TRUE(slow->Failed());
    EXPECT_TRUE(slow->Bytes().empty());

    // After a shutdown the worker starts again on the next request.
    Web::Shutdown();
    auto again = WebRequest::Get("file://" + dir.path + "/song.ogg");
    ASSERT_TRUE(again->WaitFor(10));
    EXPECT_EQ(again->Text(), "OggS and more");
}
