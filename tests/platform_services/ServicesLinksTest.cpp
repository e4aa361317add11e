// Game services, links, the share and the reminders against their doubles; the desktop share's
// file handling and, when one can be started, a real notification daemon on a private bus.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "PlatformFixture.h"
#include "engine/Clock.h"
#include "engine/Renderer.h"
#include "platform/LocalNotification.h"
#include "platform/Media.h"
#include "platform/Services.h"
#include "platform/Share.h"
#include "platform/UrlOpener.h"
#include "platform/providers/DesktopNotifications.h"
#include "platform/providers/DesktopShare.h"
#include "platform/providers/GameServicesProvider.h"
#include "platform/providers/NotificationProvider.h"

namespace {

// A provider that answers at once, inside the call, and counts what reaches it. signInAnswer plays
// the player's decision, while signedIn is the state that IsAuthenticated reports.
class CountingServices : public GameServicesProvider {
public:
    int initialised = 0, authentications = 0, reports = 0;
    bool signedIn = false, signInAnswer = true;
    std::string board;
    int64_t value = -1;
    void Initialise() override { ++initialised; }
    bool IsAuthenticated() override { return signedIn; }
    // The state changes before the callback runs, so code in the callback already sees the result.
    // A refused attempt also clears an earlier sign-in.
    void Authenticate(Done done) override {
        ++authentications;
        signedIn = signInAnswer;
        done(signInAnswer);
    }
    void ReportScore(const std::string& b, int64_t v, Done done) override {
        ++reports;
        board = b;
        value = v;
        done(true);
    }
    void ShowLeaderboardUI(const std::string&) override {}
};

// Adds a filled Settings object and the counting provider to the base fixture. Both are members,
// so they outlive the test body and are destroyed only after TearDown has detached them.
class ServicesLinksTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        RemoteConfig::SetService(std::make_unique<NullRemoteConfigService>());
        settings.publisher = Settings::Publisher::QUORIX;
        settings.services.leaderboards.android = {"board.best"};
        // Row 0 holds the pages of the current publisher, QUORIX, and row 2 the Briskel pages. The
        // names differ, so a recorded address shows which row was used.
        settings.social[0] = {"111", "quorixgames", "quorixpage", "quorixgram", "channel/quorix"};
        settings.social[2] = {"333", "briskelgames", "briskelpage", "briskelgram", "channel/briskel"};
        settings.Awake();
        Services::Reset();
        Services::SetProvider(&services);
        // Addresses are recorded and not handed to the system, so no browser or mail program
        // starts during the tests.
        UrlOpener::UseSystemOpener(false);
        UrlOpener::ClearRecorded();
    }
    void TearDown() override {
        // The providers are plain pointers to objects a test owns, so they are detached here
        // before a later test could reach them. The base TearDown comes last because it clears
        // Settings::instance.
        Services::SetProvider(nullptr);
        Share::SetProvider(nullptr);
        Share::Reset();
        LocalNotification::SetProvider(nullptr);
        PlatformTest::TearDown();
    }
    Settings settings;
    CountingServices services;
};

}  // namespace

TEST_F(ServicesLinksTest, AutomaticConnectIsTriedOncePerProcessAnExplicitOneAlways) {
    services.signInAnswer = false;  // the player does not sign in
    std::vector<bool> answers;
    Services::Connect(true, [&](bool ok) { answers.push_back(ok); });
    Services::Connect(true, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(services.initialised, 1) << "the second automatic connect never reaches the provider";
    EXPECT_EQ(services.authentications, 1);
    // False marks a connect the player asked for. It reaches the provider although the automatic
    // attempt is already used up.
    Services::Connect(false, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(services.authentications, 2);
    // The second call got its false too: a caller is answered even when the provider is not asked.
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false}));

    // A report after the automatic connect was spent completes false without the provider...
    bool reported = true;
    // The flag starts as true, so reading false below proves that the callback ran.
    Services::UpdateLeaderboard(0, 99, [&](bool ok) { reported = ok; });
    EXPECT_FALSE(reported);
    EXPECT_EQ(services.reports, 0);
    EXPECT_TRUE(engine::Log::Contains("Update Leadboardboard.bestFalse"));

    // ...unless the player is signed in: then it goes to the board named in the settings.
    services.signedIn = true;
    // The sign-in was set by hand with no new Connect, so the report depends on the provider's
    // current state, not on how an earlier attempt ended. Index 0 picks "board.best" from the
    // Android list.
    Services::UpdateLeaderboard(0, 120, [&](bool ok) { reported = ok; });
    EXPECT_TRUE(reported);
    EXPECT_EQ(services.board, "board.best");
    EXPECT_EQ(services.value, 120);
    EXPECT_TRUE(engine::Log::Contains("Update Leadboardboard.bestTrue"));
}

TEST_F(ServicesLinksTest, ShowLeaderboardsWithoutAUserTellsTheCallerNothing) {
    services.signInAnswer = false;
    int calls = 0;
    Services::ShowLeaderboards([&](bool) { ++calls; });
    // After a refused sign-in the callback is not called at all, not even with false.
    EXPECT_EQ(calls, 0);
    services.signInAnswer = true;
    // A true answer adds 10 and a false one adds 1, so 10 stands for a single success.
    Services::ShowLeaderboards([&](bool ok) { calls += ok ? 10 : 1; });
    EXPECT_EQ(calls, 10);
}

TEST_F(ServicesLinksTest, OwnPagesUseTheBriskelRowWhateverThePublisherPublisherPagesTheCurrentOne) {
    ASSERT_EQ(Settings::GetPublisher(), Settings::Publisher::QUORIX);
    EXPECT_TRUE(Media::OpenTwitter());
    EXPECT_TRUE(Media::OpenFacebook());
    EXPECT_TRUE(Media::OpenInstagram());
    EXPECT_TRUE(Media::OpenPublisherTwitter());
    EXPECT_TRUE(Media::OpenPublisherYoutube());
    // The list is in call order: three own pages from row 2, then two publisher pages from row 0.
    EXPECT_EQ(
        UrlOpener::Recorded(),
        (std::vector<std::string>{"https://twitter.com/briskelgames", "https://www.facebook.com/briskelpage",
                                  "https://www.instagram.com/briskelgram/", "https://twitter.com/quorixgames",
                                  "https://www.youtube.com/channel/quorix"}));
}

TEST_F(ServicesLinksTest, BadIdsAndAddressesOpenNothingAndSayWhy) {
    // Only the first id may open a page. The others are empty, carry a scheme, a space or a
    // control character, or contain a slash that would lead to another page. In "x\x01y" the
    // escape stops before y, which is not a hex digit.
    struct Case {
        const char* id;
        bool opens;
    } cases[] = {{"briskelgames", true},      {"", false},          {"javascript:alert(1)", false},
                 {"file:/etc/passwd", false}, {"a b", false},       {"x\x01y", false},
                 {"../../evil", false},       {"name/other", false}};
    for (const Case& c : cases) {
        UrlOpener::ClearRecorded();
        // The checks below compare exact counts, so both records start empty for every id.
        engine::Log::ClearRecent();
        // The row is changed after Awake, so Media has to read the settings at the time of the
        // call.
        settings.social[2].facebookId = c.id;
        EXPECT_EQ(Media::OpenFacebook(), c.opens) << c.id;
        EXPECT_EQ(UrlOpener::Recorded().size(), c.opens ? 1u : 0u) << c.id;
        EXPECT_EQ(engine::Log::Recent().size(), c.opens ? 0u : 1u) << "one line per refusal: " << c.id;
    }
    // A channel path may go down into the site, never up out of it.
    settings.social[0].youtubeId = "channel/../../x";
    // A slash alone is allowed here, as "channel/quorix" opens in an earlier test. It is the ".."
    // parts that are refused.
    EXPECT_FALSE(Media::OpenPublisherYoutube());
    // Full addresses from settings: only http, https and mailto.
    for (const char* url : {"", "file:///etc/passwd", "javascript:alert(1)", "/privacy", "https://a b"})
        EXPECT_FALSE(Media::OpenAddress(url)) << url;
    EXPECT_TRUE(Media::OpenAddress("https://tappori.example/privacy"));
    // The store page from the package name.
    settings.storeBaseUrl = "https://play.google.com/";
    settings.applicationIDAndroid = "com.vrell.tappori";
    settings.applicationBundle = "com.vrell.tappori";
    UrlOpener::ClearRecorded();
    EXPECT_TRUE(Media::OpenReview());
    EXPECT_EQ(UrlOpener::Recorded().back(),
              "https://play.google.com/store/apps/details?id=com.vrell.tappori");
    // An ampersand would start a second query parameter in the store address, so a package name
    // containing one opens nothing.
    settings.applicationBundle = "com.vrell.tappori&x=1";
    EXPECT_FALSE(Media::OpenStore());
}

TEST_F(ServicesLinksTest, FeedbackMailEscapesEverythingThePlayerTyped) {
    // The typed text holds characters that have a meaning in an address, a line break and a letter
    // outside ASCII. The é is the two UTF-8 bytes C3 A9 and so becomes %C3%A9.
    const std::string mail = Media::FeedbackMail("help@tappori.example", "a+b & c=d?\n#é");
    const std::string start = "mailto:help@tappori.example?subject=Tappori%20Support%20Mail&body=";
    // rfind from position 0 tests for a prefix. It is an assertion because the body is cut off by
    // the length of that prefix.
    ASSERT_EQ(mail.rfind(start, 0), 0u) << mail;
    const std::string body = mail.substr(start.size());
    EXPECT_EQ(body.rfind("a%2Bb%20%26%20c%3Dd%3F%0A%23%C3%A9%0A%0A%0A", 0), 0u) << body;
    // A raw & or # would end the body early and a raw + may be read as a space, so none of these
    // may be left.
    EXPECT_EQ(body.find_first_of("&?=# +"), std::string::npos) << body;
    EXPECT_NE(body.find("%0Av" + Settings::GetApplicationVersion() + "%0A"), std::string::npos) << body;

    // A remote contact address that would add recipients falls back to the support address.
    settings.supportEmail = "support@tappori.example";
    // No fetch has completed, so the local default answers for the remote key. The question mark
    // in it would begin header fields such as cc.
    RemoteConfig::Parameters::Default("contact_email", std::string("x@y.z?cc=all@corp.example"));
    EXPECT_TRUE(Media::OpenFeedbackMail("hi"));
    EXPECT_EQ(UrlOpener::Recorded().back().rfind("mailto:support@tappori.example?subject=", 0), 0u);
    for (const char* bad : {"", "no-at", "a@b", "a@@b.c", "a b@c.d", "a@b.c&x"})
        EXPECT_FALSE(Media::IsMailAddress(bad)) << bad;
    EXPECT_TRUE(Media::IsMailAddress("first.last+tag@mail.example.org"));
}

TEST_F(ServicesLinksTest, OneShareAnswerPerRequestAndANewRequestReplacesThePendingOne) {
    // Keeps a request open without answering, so the test decides when and how the answer arrives.
    struct Holding : ShareProvider {
        int calls = 0;
        std::string path, text;
        void Picture(const std::string& p, const std::string& t) override {
            ++calls;
            path = p;
            text = t;
        }
    } provider;
    Share::SetProvider(&provider);
    // The answers arrive through the native_ callbacks of the settings object, so Share has to be
    // hooked to them before the first one.
    Share::InstallHooks();
    std::vector<std::string> answers;
    // The state is appended as a number, 1 for success and 0 for an error, so one string shows
    // both who was answered and how.
    Share::Picture("first", [&](Share::State s, Share::Service) {
        answers.push_back("first" + std::to_string(int(s)));
    });
    Share::Picture("second", [&](Share::State s, Share::Service) {
        answers.push_back("second" + std::to_string(int(s)));
    });
    // Both requests reached the provider. Replacing the pending one only drops the first caller's
    // callback.
    EXPECT_EQ(provider.calls, 2);
    EXPECT_EQ(provider.path, Media::SharePicturePath());
    settings.native_OnShareSuccess("ignored");
    // The request was already answered by the line before, so this second success finds nobody to
    // tell.
    settings.native_OnShareSuccess("again");
    EXPECT_EQ(answers, (std::vector<std::string>{"second1"}));
    Share::Picture("third", [&](Share::State s, Share::Service) {
        answers.push_back("third" + std::to_string(int(s)));
    });
    settings.native_OnShareError("x");
    EXPECT_EQ(answers.back(), "third0");
    EXPECT_TRUE(engine::Log::Contains("Share Error"));
}

TEST_F(ServicesLinksTest, SharePictureCopyLandsWholeOrNotAtAll) {
    // The 5000 bytes matter further down, where the file size limit is set to 1000.
    const std::string source = WriteFile("share.picture.png", std::string(5000, 'p'));
    const std::string folder = (dir_ / "pictures").string();
    // 1767225600 is midnight UTC at the start of 2026, and 3723 seconds are 1 hour, 2 minutes and
    // 3 seconds, which gives 01.02.03 in the name. No time zone is applied to the stamp.
    const std::string name = DesktopShare::DatedName("Tappori", 1767225600 + 3723);
    EXPECT_EQ(name, "Tappori 2026-01-01 01.02.03.png");
    std::string error;
    const std::string first = DesktopShare::CopyInto(source, folder, name, error);
    EXPECT_EQ(first, folder + "/" + name) << error;
    // The same name is asked for again, so the copy gets " (2)" in front of the extension.
    const std::string second = DesktopShare::CopyInto(source, folder, name, error);
    EXPECT_EQ(second, folder + "/Tappori 2026-01-01 01.02.03 (2).png")
        << "an existing picture is never replaced";
    EXPECT_EQ(std::filesystem::file_size(second), 5000u);

    // A folder that cannot be made (its parent is a file): an error, nothing written.
    const std::string blocked = WriteFile("not-a-folder", "x") + "/pictures";
    EXPECT_TRUE(DesktopShare::CopyInto(source, blocked, name, error).empty());
    EXPECT_FALSE(error.empty());

    // The disk filling up mid-write: the temporary copy goes, the pictures already there stay.
    const std::string full = (dir_ / "full").string();
    std::filesystem::create_directories(full);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error that CopyInto can handle.
    signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string written = DesktopShare::CopyInto(source, full, name, error);
    // The limit and the signal are restored before the checks, so nothing the test writes from
    // here on is cut off.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(std::filesystem::is_empty(full)) << "no half-written or temporary file is left";

    // The desktop share answers error through the settings object and the game goes on.
    DesktopShare desktop;
    Share::SetProvider(&desktop);
    Share::InstallHooks();
    DesktopShare::SetPicturesFolder(blocked);
    // The start value -1 is no answer at all, which keeps a missing callback apart from NONE.
    int answer = -1;
    Share::Picture("text", [&](Share::State s, Share::Service) { answer = int(s); });
    // The folder is a static setting, so it is put back for the tests that follow.
    DesktopShare::SetPicturesFolder("");
    EXPECT_EQ(answer, int(Share::State::NONE)) << "no share picture: an error";
}

TEST_F(ServicesLinksTest, BackgroundSchedulesTheFourRemindersAndComingBackCancelsThem) {
    RecordingNotifications recording;
    LocalNotification::SetProvider(&recording);
    LocalNotification::InstallHooks();
    // The hooks run inside this call, so the four reminders are there when it returns.
    settings.OnApplicationPause(true);
    ASSERT_EQ(recording.scheduled.size(), 4u);
    const std::string come = "Come back to Tappori and enjoy the fun time!";
    const struct {
        int delay;
        std::string text;
    } expected[] = {{4500, "You got gift now! Come back! Tappori super fun!"},
                    {259200, come},
                    {604800, come},
                    {86400, come}};
    // The order of scheduling is checked too, and it is not by time: 4500 s is 75 minutes, then
    // come 3 days, 7 days and 1 day.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(recording.scheduled[i].delay, expected[i].delay);
        EXPECT_EQ(recording.scheduled[i].text, expected[i].text);
        EXPECT_EQ(recording.scheduled[i].title, "Tappori !Go !Go !!!");
        EXPECT_FLOAT_EQ(recording.scheduled[i].color.g, 0.3f);
    }
    EXPECT_TRUE(engine::Log::Contains("Local Notification True"));
    settings.OnApplicationPause(false);
    // The double drops its list when cancelled, and a single cancel call is enough for all four.
    EXPECT_TRUE(recording.scheduled.empty());
    EXPECT_EQ(recording.cancels, 1);
    EXPECT_TRUE(engine::Log::Contains("Local Notification False"));
}

TEST_F(ServicesLinksTest, WithoutASessionBusTheDesktopRemindersSayItOnceAndDoNothing) {
    // Both variables have to go: without an explicit address, D-Bus clients may look for a socket
    // named bus in the runtime directory.
    const char* vars[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    std::string saved[2];
    for (int i = 0; i < 2; ++i) {
        // The value is copied because the pointer from getenv may no longer be valid once the
        // environment changes.
        if (const char* v = std::getenv(vars[i])) saved[i] = v;
        unsetenv(vars[i]);
    }
    {
        // Lives in its own block, so it is gone before the environment is restored and cannot find
        // the real bus.
        DesktopNotifications desktop;
        NotificationProvider::Reminder r;
        // Two calls on purpose: the second must not add another log line.
        desktop.Schedule(r);
        desktop.Schedule(r);
        EXPECT_FALSE(desktop.ServiceAvailable());
        EXPECT_TRUE(desktop.Pending().empty());
    }
    int lines = 0;
    // The comparison adds 1 for a matching line and 0 for any other.
    for (const auto& l : Lines()) lines += l.find("NOTIFY:") != std::string::npos;
    EXPECT_EQ(lines, 1);
    for (int i = 0; i < 2; ++i)
        if (!saved[i].empty()) setenv(vars[i], saved[i].c_str(), 1);
}

namespace {
// A child process we started, ended by its id.
struct Child {
    // A value of -1 means that nothing was started. The check in the destructor matters, since
    // kill with -1 would signal every process this user may reach.
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            // Waiting collects the exit status, so no zombie stays behind and the process is gone
            // before the next member is destroyed.
            waitpid(pid, nullptr, 0);
        }
    }
};
// Starts a program found through PATH, with its output in the given file. The parent gets the
// process id, or -1 if fork failed, a value Child leaves alone.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& out = "/dev/null") {
    pid_t pid = fork();
    if (pid == 0) {
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        (void)f;
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        // execvp finds the end of the list by this null pointer.
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only if execvp failed. _exit skips the exit handlers and the buffered output
        // that the child copied from the test process.
        _exit(127);
    }
    return pid;
}
bool Exists(const char* path) {
    // X_OK asks for permission to execute, so a file that is present but cannot be run counts as
    // not installed.
    return access(path, X_OK) == 0;
}
}  // namespace

// Once against a real notification daemon: a private session bus and the daemon on a private
// X server. Skipped when Debian's daemon, dbus-daemon or Xvfb are not installed.
TEST_F(ServicesLinksTest, RealDaemonShowsADueReminderWhileInTheBackground) {
    const char* daemon = "/usr/lib/notification-daemon/notification-daemon";
    if (!Exists(daemon) || !Exists("/usr/bin/dbus-daemon") || !Exists("/usr/bin/Xvfb"))
        GTEST_SKIP() << "notification-daemon, dbus-daemon or Xvfb not installed";
    // The process id picks a display from 90 to 139, which makes a clash with a running server or
    // a parallel test unlikely.
    const std::string display = ":" + std::to_string(90 + getpid() % 50);
    // Destroyed in reverse order, so the notifier ends first, then the bus and then the X server
    // it draws on.
    Child x, bus, notifier;
    x.pid = Spawn({"Xvfb", display, "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    const std::string addressFile = (dir_ / "bus.address").string();
    // The 1 is the descriptor for the address, standard output, which Spawn sends to the file read
    // below.
    bus.pid = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, addressFile);
    std::string address;
    // Up to 200 tries of 20 ms give the bus about 4 s to write its address.
    for (int i = 0; i < 200 && address.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(addressFile);
        std::getline(in, address);
    }
    ASSERT_FALSE(address.empty()) << "the private bus did not start";
    const char* oldDisplay = std::getenv("DISPLAY");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string savedDisplay = oldDisplay ? oldDisplay : "";
    const char* oldBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string savedBus = oldBus ? oldBus : "";
    // Both variables are set before the daemon starts, because it inherits them and has to find
    // the private display and bus.
    setenv("DISPLAY", display.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the X server comes up
    notifier.pid = Spawn({daemon});
    {
        DesktopNotifications desktop;
        bool available = false;
        // A fresh object asks in each round, for about 5 s in all, until the daemon has registered
        // on the bus.
        for (int i = 0; i < 50 && !available; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            DesktopNotifications probe;
            available = probe.ServiceAvailable();
        }
        ASSERT_TRUE(available) << "the daemon never took its name on the bus";
        ASSERT_TRUE(desktop.ServiceAvailable());
        NotificationProvider::Reminder due;
        due.title = "Tappori !Go !Go !!!";
        due.text = "Come back to Tappori and enjoy the fun time!";
        due.delay = 4500;
        // The due time lies one second in the past. It decides when the reminder fires, not the
        // delay of 4500, which would otherwise put it 75 minutes ahead.
        due.due = engine::Clock::LocalWallSeconds() - 1;
        NotificationProvider::Reminder later = due;
        // One day later than the first, so this one must still be pending at the end.
        later.due += 86400;
        desktop.Schedule(due);
        desktop.Schedule(later);
        desktop.Update();  // in the foreground nothing fires
        EXPECT_EQ(desktop.Pending().size(), 2u);
        engine::Window::SetBackground(true);
        desktop.Update();
        // Shown is read only after Drain has returned true, since the message may still be on its
        // way when Update returns.
        ASSERT_TRUE(desktop.Drain(10));
        EXPECT_EQ(desktop.Shown(), 1) << "the due reminder reached the daemon";
        EXPECT_EQ(desktop.Pending().size(), 1u);
        // The background flag is static as well, so it is cleared before the next test.
        engine::Window::SetBackground(false);
        desktop.CancelAll();
        EXPECT_TRUE(desktop.Pending().empty());
        EXPECT_TRUE(desktop.Drain(10));
    }
    // An empty saved value means the variable was not set, so it is removed again and not left as
    // an empty string.
    if (savedDisplay.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    if (savedBus.empty())
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
}
