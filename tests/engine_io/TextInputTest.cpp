// The text field's editing model and line wrapping, and the local leaderboard table.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "TempDir.h"
#include "engine/Keyboard.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scores.h"
#include "engine/TextEdit.h"
#include "engine/TextField.h"

using engine::TextEdit;

TEST(TextEdit, InputIsCleanedAndLimitedInCharactersNotBytes) {
    struct Case {
        const char* input;
        size_t limit;
        bool multiline;
        const char* kept;
    } cases[] = {
        {"hello", 140, false, "hello"},
        {"héllo wörld", 7, false, "héllo w"},            // é and ö count one each
        {"ab\x01\x1b[31mc\x7f", 140, false, "ab[31mc"},  // control characters go
        {"a\nb", 140, false, "ab"},
        {"a\r\nb\rc", 140, true, "a\nb\nc"},
        {"a\tb", 140, false, "a b"},
        {"x\xc3(y\xff\xfe", 140, false, "x(y"},        // broken sequences are dropped, not kept half
        {"\xed\xa0\x80z\xc0\xafq", 140, false, "zq"},  // surrogates and overlong forms are not text
        {"🎵🎵🎵", 2, false, "🎵🎵"},
        {"\xc2\x85next", 140, false, "next"},  // the C1 controls too
    };
    for (const Case& c : cases) {
        TextEdit edit(c.limit, c.multiline);
        edit.Insert(c.input);
        EXPECT_EQ(edit.Text(), c.kept) << c.input;
        EXPECT_LE(edit.Length(), c.limit);
    }
}

TEST(TextEdit, ATextLongerThanTheKeptRoomStillFitsWhole) {
    // A field whose limit is past the kept room, and input past the clean buffer's room.
    TextEdit edit(TextEdit::kMaxReserve, true);
    std::string input;
    for (size_t i = 0; i < TextEdit::kMaxReserve - 1; ++i) input += i % 50 == 49 ? "\n" : "é";
    EXPECT_EQ(edit.Insert(input), TextEdit::kMaxReserve - 1);
    EXPECT_EQ(edit.Text(), input);
    edit.Home();
    EXPECT_EQ(edit.Insert("ab"), 1u);
    EXPECT_EQ(edit.Text(), "a" + input);
    EXPECT_TRUE(edit.Full());
}

TEST(TextEdit, CaretMovesAndDeletesWholeCharacters) {
    TextEdit edit(10);
    edit.Insert("aé🎵b");
    EXPECT_EQ(edit.Caret(), edit.Text().size());
    edit.Left();
    edit.Left();
    edit.Backspace();  // the é, both bytes
    EXPECT_EQ(edit.Text(), "a🎵b");
    edit.Delete();  // the note, all four bytes
    EXPECT_EQ(edit.Text(), "ab");
    edit.Insert("-");
    EXPECT_EQ(edit.Text(), "a-b");
    edit.Home();
    edit.Backspace();  // nothing before the start
    edit.End();
    edit.Delete();  // nothing after the end
    EXPECT_EQ(edit.Text(), "a-b");
    // A full field takes nothing more, wherever the caret is.
    edit.SetText("0123456789");
    edit.Home();
    EXPECT_EQ(edit.Insert("x"), 0u);
    EXPECT_EQ(edit.Text(), "0123456789");
}

TEST(TextField, WrapsAtSpacesBreaksLongWordsAndKeepsNewlines) {
    // Without fonts every character is 0.62 of the font size wide: 10 units at size 16.
    auto lines = [](const std::string& s, float width) {
        std::vector<std::string> out;
        for (auto l : engine::TextField::Wrap(s, width, 16, true))
            out.push_back(s.substr(l.start, l.end - l.start));
        return out;
    };
    EXPECT_EQ(lines("aaaa bbbb", 50), (std::vector<std::string>{"aaaa ", "bbbb"}));
    EXPECT_EQ(lines("abcdefghij", 40), (std::vector<std::string>{"abcd", "efgh", "ij"}));
    EXPECT_EQ(lines("ab\ncd", 400), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_EQ(lines("ab\n", 400), (std::vector<std::string>{"ab", ""})) << "the caret's new line exists";
    EXPECT_EQ(lines("", 400), (std::vector<std::string>{""}));
    EXPECT_EQ(lines("ééé", 20), (std::vector<std::string>{"éé", "é"})) << "never splits a character";
}

TEST(Keyboard, TypingReachesNobodyUntilAFieldListens) {
    engine::Keyboard::Reset();
    engine::Keyboard::InjectText("lost");
    engine::Keyboard::Start();
    engine::Keyboard::InjectText("kept");
    engine::Keyboard::InjectKey(engine::Keyboard::Key::BACKSPACE);
    auto events = engine::Keyboard::Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].text, "kept");
    EXPECT_FALSE(events[1].isText);
    // Each frame's events are their own: more of them than the kept records, and a text longer
    // than a record's room, all come whole and in order, with nothing of the frame before.
    std::vector<std::string> typed;
    for (int i = 0; i < 40; ++i) typed.push_back(i == 7 ? std::string(3000, 'w') : "t" + std::to_string(i));
    for (int frame = 0; frame < 2; ++frame) {
        for (int i = 0; i < 40; ++i)
            if (i % 5 == 4)
                engine::Keyboard::InjectKey(engine::Keyboard::Key::LEFT);
            else
                engine::Keyboard::InjectText(typed[size_t(i)] + (frame ? "b" : "a"));
        const auto taken = engine::Keyboard::Take();
        ASSERT_EQ(taken.size(), 40u);
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(taken[size_t(i)].isText, i % 5 != 4) << frame << " " << i;
            if (i % 5 == 4)
                EXPECT_EQ(taken[size_t(i)].key, engine::Keyboard::Key::LEFT);
            else
                EXPECT_EQ(taken[size_t(i)].text, typed[size_t(i)] + (frame ? "b" : "a")) << frame << " " << i;
        }
    }
    EXPECT_TRUE(engine::Keyboard::Take().empty());
    engine::Keyboard::Stop();
    // No window: no clipboard, said once.
    engine::Log::ClearRecent();
    EXPECT_EQ(engine::Clipboard::GetText(), "");
    EXPECT_FALSE(engine::Clipboard::SetText("x"));
    engine::Keyboard::Reset();
}

TEST(Scores, BestFirstOneRowPerScoreAndKeptAcrossLaunches) {
    TempDir dir;
    engine::Log::SetQuiet(true);
    ASSERT_TRUE(engine::Prefs::Open(dir / "prefs.db"));
    EXPECT_TRUE(engine::Scores::Report("best", 10, 1000));
    EXPECT_TRUE(engine::Scores::Report("best", 30, 2000));
    EXPECT_TRUE(engine::Scores::Report("best", 30, 2500));  // the same best again: no second row
    EXPECT_TRUE(engine::Scores::Report("best", 20, 3000));
    EXPECT_TRUE(engine::Scores::Report("other", 99, 3000));
    EXPECT_FALSE(engine::Scores::Report("best", -1, 3000));
    EXPECT_FALSE(engine::Scores::Report("", 5, 3000));
    engine::Prefs::Close();

    ASSERT_TRUE(engine::Prefs::Open(dir / "prefs.db"));
    auto top = engine::Scores::Top("best", 10);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].value, 30);
    EXPECT_EQ(top[0].stamp, 2000);
    EXPECT_EQ(top[2].value, 10);
    EXPECT_EQ(engine::Scores::Top("best", 2).size(), 2u);
    for (int i = 0; i < engine::Scores::kKeep + 20; ++i) engine::Scores::Report("many", i, i);
    EXPECT_EQ(engine::Scores::Top("many", 1000).size(), size_t(engine::Scores::kKeep));
    EXPECT_EQ(engine::Scores::Top("many", 1)[0].value, engine::Scores::kKeep + 19);
    engine::Prefs::Close();
}

TEST(Scores, ATableOfAnotherShapeIsSetAsideNotFatal) {
    TempDir dir;
    engine::Log::SetQuiet(true);
    engine::Log::ClearRecent();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &db), SQLITE_OK);
        sqlite3_exec(db,
                     "CREATE TABLE leaderboard(name TEXT, points TEXT);"
                     "INSERT INTO leaderboard VALUES('x', 'lots');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ASSERT_TRUE(engine::Prefs::Open(dir / "prefs.db"));
    EXPECT_TRUE(engine::Scores::Top("best").empty());
    EXPECT_TRUE(
        engine::Log::Contains("SCORES: [leaderboard] has another schema, set aside as leaderboard_damaged_"));
    EXPECT_TRUE(engine::Scores::Report("best", 7, 1));
    EXPECT_EQ(engine::Scores::Top("best").at(0).value, 7);
    // The old rows are kept under the new name, for whoever wants them back.
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(engine::Prefs::Database(),
                                 "SELECT count(*) FROM sqlite_master WHERE name LIKE 'leaderboard_damaged_%'",
                                 -1, &s, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 1);
    sqlite3_finalize(s);
    engine::Prefs::Close();

    // A store kept in memory has a leaderboard in memory.
    engine::Prefs::Open("");
    EXPECT_TRUE(engine::Scores::Report("best", 3, 1));
    EXPECT_EQ(engine::Scores::Top("best").size(), 1u);
    engine::Scores::Reset();
    engine::Prefs::Close();
}
