/*
 * Checks two layers that keep their values in engine::Prefs. Counters are stored as plain integers
 * and must survive closing and reopening a store on disk. Encrypted integers are stored as text
 * under a hashed key, so the tests read and spoil the raw entry through engine::Prefs and then
 * look at it again through EncryptedPrefs. The secret and the cipher must be set before an
 * encrypted value can be read.
 */
#include "PlatformFixture.h"
#include "platform/TrackCounter.h"

TEST_F(PlatformTest, CountersPersistAcrossReopen) {
    const std::string path = (dir_ / "prefs.db").string();
    // The fixture's store is swapped for one in a file, so that reopening shows what was really
    // written.
    engine::Prefs::Close();
    ASSERT_TRUE(engine::Prefs::Open(path));
    using C = TrackCounter::CountType;
    EXPECT_EQ(TrackCounter::BuildKey(C::pro_rad_finish), "tr.pro_rad_finish");
    EXPECT_EQ(TrackCounter::GetCounter(C::session), 0);
    // OnCounter returns the count after adding one, so a fresh counter gives 1, then 2.
    EXPECT_EQ(TrackCounter::OnCounter(C::session), 1);
    EXPECT_EQ(TrackCounter::OnCounter(C::session), 2);
    TrackCounter::UpdateCounter(C::song_buy, 7);
    // No explicit save: the counter writes through at once.
    engine::Prefs::Close();
    ASSERT_TRUE(engine::Prefs::Open(path));
    EXPECT_EQ(engine::Prefs::GetInt("tr.session"), 2);
    EXPECT_EQ(TrackCounter::GetCounter(C::song_buy), 7);
    EXPECT_EQ(TrackCounter::GetCounter(C::pro_song_end), 0);
    // Closed here because TearDown deletes the directory that holds the file.
    engine::Prefs::Close();
}

// The base SetUp does not touch the cipher, so TearDown sets it back to NONE for the tests that
// follow.
class EncryptedPrefsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EncryptedPrefs::SetSecret("passphrase", "salt");
        EncryptedPrefs::SetCipher(EncryptedPrefs::Cipher::RIJNDAEL);
    }
    void TearDown() override {
        EncryptedPrefs::SetCipher(EncryptedPrefs::Cipher::NONE);
        PlatformTest::TearDown();
    }
};

TEST_F(EncryptedPrefsTest, RoundTripsUnderAHashedKeyWithFreshIvs) {
    // The default -7 is not among the values, so a failed read cannot pass for a good one.
    for (int32_t v : {0, 1, -1, 123456, INT32_MIN, INT32_MAX}) {
        EncryptedPrefs::SetInt("values.level", v);
        EXPECT_TRUE(EncryptedPrefs::HasKey("values.level"));
        EXPECT_EQ(EncryptedPrefs::GetInt("values.level", -7), v);
    }
    const std::string hashed = EncryptedPrefs::HashedKey("values.level");
    EXPECT_EQ(hashed.size(), 64u);
    EXPECT_FALSE(engine::Prefs::HasKey("values.level"));
    // The loop ended on INT32_MAX, so this is the stored text of the number that is written again
    // below.
    std::string first = engine::Prefs::GetString(hashed);
    EncryptedPrefs::SetInt("values.level", INT32_MAX);
    EXPECT_NE(engine::Prefs::GetString(hashed), first);  // same value, new IV
    EXPECT_EQ(first.find("2147483647"), std::string::npos);

    EXPECT_FALSE(EncryptedPrefs::HasKey("values.best"));
    EXPECT_EQ(EncryptedPrefs::GetInt("values.best", 5), 5);
    EncryptedPrefs::DeleteKey("values.level");
    EXPECT_FALSE(EncryptedPrefs::HasKey("values.level"));
}

TEST_F(EncryptedPrefsTest, UnreadableValuesReadAsAbsentWithALogLine) {
    EncryptedPrefs::SetInt("values.currency", 900);
    const std::string hashed = EncryptedPrefs::HashedKey("values.currency");
    const std::string good = engine::Prefs::GetString(hashed);

    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    // Keeping 24 characters, a multiple of four, leaves the truncated case well-formed base64 of
    // 18 bytes, unlike "@@@@".
    const Case cases[] = {
        {"wrong key", [] { EncryptedPrefs::SetSecret("other passphrase", "salt"); }},
        {"not base64", [&] { engine::Prefs::SetString(hashed, "@@@@"); }},
        {"truncated", [&] { engine::Prefs::SetString(hashed, good.substr(0, 24)); }},
        {"empty", [&] { engine::Prefs::SetString(hashed, ""); }},
        {"layer shut", [] { EncryptedPrefs::SetCipher(EncryptedPrefs::Cipher::NONE); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have changed the secret, the cipher or the entry, so all three are
        // restored, and the read of 900 proves it.
        EncryptedPrefs::SetSecret("passphrase", "salt");
        EncryptedPrefs::SetCipher(EncryptedPrefs::Cipher::RIJNDAEL);
        engine::Prefs::SetString(hashed, good);
        ASSERT_EQ(EncryptedPrefs::GetInt("values.currency"), 900);
        engine::Log::ClearRecent();
        c.spoil();
        // The raw entry still exists; a key counts as present only if its value can be decrypted.
        EXPECT_FALSE(EncryptedPrefs::HasKey("values.currency"));
        EXPECT_EQ(EncryptedPrefs::GetInt("values.currency", -1), -1);
        // The shut layer is the one case where no log line is asked for.
        if (EncryptedPrefs::GetCipher() == EncryptedPrefs::Cipher::RIJNDAEL) {
            EXPECT_TRUE(
                engine::Log::Contains("PREFS: [values.currency] encrypted value could not be decrypted"));
        }
    }
    // Nothing was destroyed on the way: the right key reads the value again.
    EncryptedPrefs::SetSecret("passphrase", "salt");
    EncryptedPrefs::SetCipher(EncryptedPrefs::Cipher::RIJNDAEL);
    engine::Prefs::SetString(hashed, good);
    EXPECT_EQ(EncryptedPrefs::GetInt("values.currency"), 900);
}
