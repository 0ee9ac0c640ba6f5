/*
 * Tests for the profile store's fixed file layout, written by hand-built bytes and read back at
 * exact offsets. The layout is a 40-byte header, two 14-row score tables of 260 bytes each, and
 * then whole 920-byte player records. The cases cover loading defaults, round trips, hi-score
 * placement, deletion, damaged or truncated files with and without a ".bak" backup, and processes
 * killed in the middle of a save. The fixture supplies the store, its path, its settings target
 * and the byte helpers. The two kill tests fork a child that saves and then check what the parent
 * loads.
 */
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <thread>

#include "ProfileStoreFixture.h"
#include "game/shell/CareerProgress.h"
#include "platform/Files.h"

namespace {

using namespace profiletest;

// Byte offset where the first player record begins: a 40-byte header plus two tables of 14 rows ×
// 260 bytes gives 40 + 3640 = 7320, which is also the size of a file with no player.
constexpr size_t kRecords = 7320;
// Size of one player record; a whole file is therefore 7320 + n × 920 bytes.
constexpr size_t kRecord = 920;

// The expected name field: UTF-16 little-endian units, zero-filled to 128 units.
std::string NameBytes(const std::u16string& units)
{
    // 256 bytes hold 128 UTF-16 units; units past the given name stay zero and act as terminator
    // and padding.
    std::string bytes(256, '\0');
    for (size_t i = 0; i < units.size(); ++i) {
        // Low byte first, so u'S' (0x0053) becomes the bytes 0x53, 0x00.
        bytes[2 * i] = char(units[i] & 0xFF);
        bytes[2 * i + 1] = char(units[i] >> 8);
    }
    return bytes;
}

// Loading with no file on disk writes a default file of exactly the header and table size, with no
// player record.
TEST_F(ProfileStoreTest, AFreshFileHoldsTheDefaultHeaderAndLocalisedRowsAndNoRecord)
{
    TCProfileStore store = MakeStore();
    EXPECT_TRUE(store.Load());
    const std::string file = FileBytes();
    ASSERT_EQ(file.size(), kRecords);

    std::string header = "\x5B\x38\xB2\x2B\x03\xE6\xFF\x4C\x95\x9A\x04\x5A\xF7\x29\x74\xB3";
    // Bytes 16–19 hold version 18, then music 30 and sound 60, and bytes 32–35 hold -1 as the
    // current profile index.
    header.append({18, 0, 0, 0, 30, 0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0, '\xFF', '\xFF', '\xFF', '\xFF', 0, 0, 0, 0});
    EXPECT_EQ(file.substr(0, 40), header);
    for (size_t row = 0; row < 14; ++row) {
        // Two-digit row number: row 0 gives "01" and row 13 gives "14".
        const std::u16string number = {char16_t('0' + (row + 1) / 10), char16_t('0' + (row + 1) % 10)};
        // Survival rows start at 40 and career rows at 3680 = 40 + 14 × 260; each row is a
        // 256-byte name followed by a 4-byte score.
        const size_t survival = 40 + row * 260, career = 3680 + row * 260;
        EXPECT_EQ(file.substr(survival, 256), NameBytes(u"S" + number)) << row;
        EXPECT_EQ(I32At(file, survival + 256), int32_t(row + 1) * 100) << row;
        EXPECT_EQ(file.substr(career, 256), NameBytes(u"C" + number)) << row;
        EXPECT_EQ(I32At(file, career + 256), int32_t(row + 1) * 1000) << row;
    }
    EXPECT_FALSE(store.IsCurrentProfileValid());
    EXPECT_EQ(NameText(store.CurrentProfile().name), L"unknown");
    EXPECT_EQ(target_.music, 30);
    EXPECT_EQ(target_.sound, 60);
    EXPECT_EQ(target_.windowed, 0);

    store.SaveTables();
    // A store whose current profile is the default "unknown" keeps the file at table size when
    // saving.
    EXPECT_EQ(FileBytes().size(), kRecords) << "the unknown profile is never written";
}

// The store is built from a path alone, with no row-text function, so the default names stay as
// their text ids and the survival scores stay 0.
TEST_F(ProfileStoreTest, WithoutTextsTheDefaultRowsShowTheirIds)
{
    TCProfileStore store(Path());
    store.Load();
    EXPECT_EQ(NameText(store.GetHiScoreTable(false)[13].name), L"record_career_name_14");
    EXPECT_EQ(store.GetHiScoreTable(true)[0].score, 0);
}

TEST_F(ProfileStoreTest, ARecordRoundTripsByteForByteAtItsOffsets)
{
    std::wstring name(125, L'a');
    // On this platform the emoji is one wchar_t but two UTF-16 units, so 125 + 2 = 127 units,
    // which leaves room for the terminator in the 128-unit field.
    name += L"\U0001F600"; // two units: 127 in all
    {
        TCProfileStore store = MakeStore();
        store.Load();
        ASSERT_TRUE(store.CreateProfile(name));
        TCPlayerProfile& profile = store.CurrentProfile();
        profile.upgrades[28] = 1;
        profile.bestScore[59] = -2;
        profile.achievements[59][4] = 1;
        profile.hintShown[4] = 1;
        profile.highestLevel = 60;
        ASSERT_TRUE(store.SaveTables());
    }
    const std::string record = FileBytes().substr(kRecords, kRecord);
    ASSERT_EQ(record.size(), kRecord);
    EXPECT_EQ(record.substr(0, 256), NameBytes(std::u16string(125, u'a') + u"\xD83D\xDE00"));
    // upgrades[28] lands at byte 288 of the record.
    EXPECT_EQ(record[288], 1);
    EXPECT_EQ(I32At(record, 292), 60);
    // bestScore holds 4-byte entries from byte 296, so day 59 sits at 296 + 236 = 532.
    EXPECT_EQ(I32At(record, 296 + 59 * 4), -2);
    // Achievements take 5 bytes per level from byte 612, so [59][4] is byte 612 + 295 + 4 = 911.
    EXPECT_EQ(record[612 + 59 * 5 + 4], 1);
    EXPECT_EQ(record[916], 1);
    // Non-zero bytes: 125 name low bytes, 3 from the surrogate pair (3D D8 00 DE), the upgrade,
    // 60's one byte, -2's four 0xFF-style bytes, the achievement and the hint.
    EXPECT_EQ(std::count(record.begin(), record.end(), '\0'), 920 - (125 + 3 + 1 + 1 + 4 + 1 + 1))
        << "nothing else is set";

    TCProfileStore again = MakeStore();
    again.Load();
    ASSERT_TRUE(again.IsCurrentProfileValid());
    EXPECT_EQ(NameText(again.CurrentProfile().name), name);
    ASSERT_TRUE(again.SaveTables());
    // Loading and saving again must reproduce the record bytes exactly, including the surrogate
    // pair.
    EXPECT_EQ(FileBytes().substr(kRecords, kRecord), record);
}

// With records 0..2 present, the new profile is appended at index 3 and the init callback runs
// once on it before it is stored.
TEST_F(ProfileStoreTest, ANewProfileAfterThreeRecordsTakesIndexThreeAndRunsItsInit)
{
    MakeFileWith({L"A", L"B", L"C"});
    TCProfileStore store = MakeStore();
    store.Load();
    int calls = 0;
    auto init = [](TCPlayerProfile& profile, void* argument) {
        profile.upgrades[0] = 1;
        ++*static_cast<int*>(argument);
    };
    ASSERT_TRUE(store.CreateProfile(L"", init, &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(store.Header().currentProfile, 3);
    std::vector<TCPlayerProfile> all;
    store.ReadAllProfiles(all);
    ASSERT_EQ(all.size(), 4u);
    // An empty name is stored as the default "unknown" name.
    EXPECT_EQ(NameText(all[3].name), L"unknown") << "an empty name";
    EXPECT_EQ(all[3].upgrades[0], 1);
    EXPECT_EQ(NameText(all[1].name), L"B");
}

TEST_F(ProfileStoreTest, LoadingKeepsTheStoredHiScoresAndSelectsTheCurrentProfile)
{
    {
        TCProfileStore store = MakeStore();
        store.Load();
        store.CreateProfile(L"Ann");
        EXPECT_EQ(store.AddHiScore(true, L"Ann", 99999), 0);
        store.SaveTables();
    }
    // The stored rows must override the default row texts; without the text function the defaults
    // would be ids.
    TCProfileStore store(Path()); // other default texts: they must not show
    store.Load();
    EXPECT_EQ(NameText(store.GetHiScoreTable(true)[0].name), L"Ann");
    EXPECT_EQ(NameText(store.GetHiScoreTable(false)[0].name), L"C01");
    EXPECT_EQ(NameText(store.CurrentProfile().name), L"Ann");
    // The raw bytes of the first table (offset 40, 14 × 260 = 3640 bytes) decode with Ann first,
    // so the score reached the file and not only memory.
    EXPECT_EQ(NameText(DecodeTable(std::span(reinterpret_cast<const uint8_t*>(FileBytes().data()) + 40, 3640))[0].name),
              L"Ann");
}

// What a damaged file with no backup gives: the user's records kept where they can be, nothing read
// out of range.
struct DamageCase {
    const char* what;
    std::function<void(std::string&)> damage;
    // Receives the store after Load, the damaged bytes that were written, and the fixture, for
    // reading files.
    std::function<void(TCProfileStore&, const std::string& original, ProfileStoreTest&)> check;
};

TEST_F(ProfileStoreTest, DamagedFilesGiveSafeValuesAndLoseNothing)
{
    // Header damage: the file is set aside as ".bad" byte for byte, and a fresh default file of
    // table size replaces it.
    auto setAsideWithDefaults = [](TCProfileStore& store, const std::string& original, ProfileStoreTest& test) {
        EXPECT_EQ(test.FileBytes(".bad"), original) << "the old file is kept";
        EXPECT_EQ(test.FileBytes().size(), kRecords);
        EXPECT_FALSE(store.IsCurrentProfileValid());
        EXPECT_EQ(NameText(store.GetHiScoreTable(true)[0].name), L"S01");
    };
    // A current index that names no record leaves no profile selected, but both stored records
    // (Al, Bo) stay in the file.
    auto noProfileRecordsKept = [](TCProfileStore& store, const std::string&, ProfileStoreTest& test) {
        EXPECT_FALSE(store.IsCurrentProfileValid());
        EXPECT_EQ(store.Header().currentProfile, -1);
        EXPECT_EQ(test.FileBytes().size(), kRecords + 2 * kRecord);
    };
    const std::vector<DamageCase> cases = {
        {"header shorter than 40 bytes", [](std::string& f) { f.resize(39); }, setAsideWithDefaults},
        {"wrong magic", [](std::string& f) { f[3] ^= 1; }, setAsideWithDefaults},
        {"version 17", [](std::string& f) { PutI32(f, 16, 17); }, setAsideWithDefaults},
        {"version 19", [](std::string& f) { PutI32(f, 16, 19); }, setAsideWithDefaults},
        {"current index past the records", [](std::string& f) { PutI32(f, 32, 2); }, noProfileRecordsKept},
        {"current index -7", [](std::string& f) { PutI32(f, 32, -7); }, noProfileRecordsKept},
        {"trailing partial record",
         [](std::string& f) { f.append(300, 'x'); },
         [](TCProfileStore& store, const std::string&, ProfileStoreTest& test) {
             // The file ends in a 300-byte fragment after the two whole records; Bo, the current
             // record, still loads.
             EXPECT_EQ(NameText(store.CurrentProfile().name), L"Bo");
             ASSERT_TRUE(store.CreateProfile(L"Cy"));
             // The fragment is dropped, so the new record takes index 2 and the file grows to
             // exactly three records.
             EXPECT_EQ(store.Header().currentProfile, 2) << "written where the fragment was";
             EXPECT_EQ(test.FileBytes().size(), kRecords + 3 * kRecord);
         }},
        {"volumes -5 and 250",
         [](std::string& f) {
             PutI32(f, 20, -5);
             PutI32(f, 24, 250);
         },
         [](TCProfileStore&, const std::string&, ProfileStoreTest& test) {
             // The stored volumes are clamped into 0..100 before they reach the settings target.
             EXPECT_EQ(test.target_.music, 0);
             EXPECT_EQ(test.target_.sound, 100);
         }},
        {"names with no terminator",
         [](std::string& f) {
             // The name of survival row 0 and of record 1 (Bo) are filled with 128 'Z' units and
             // no zero unit.
             for (size_t at : {size_t(40), kRecords + kRecord})
                 for (size_t i = 0; i < 256; i += 2)
                     f[at + i] = 'Z', f[at + i + 1] = 0;
         },
         [](TCProfileStore& store, const std::string&, ProfileStoreTest&) {
             // Only 127 units are read, so the name is terminated inside its field.
             EXPECT_EQ(NameText(store.CurrentProfile().name), std::wstring(127, L'Z'));
             EXPECT_EQ(NameText(store.GetHiScoreTable(true)[0].name), std::wstring(127, L'Z'));
         }},
        {"highest unlocked level far out of range",
         [](std::string& f) { PutI32(f, kRecords + kRecord + 292, 1000000); },
         [](TCProfileStore& store, const std::string&, ProfileStoreTest&) {
             // A highest level of 1000000 is clamped to 60, and the career total stays 0.
             EXPECT_EQ(store.CurrentProfile().highestLevel, 60);
             EXPECT_EQ(CareerTotal(store.CurrentProfile()), 0);
         }},
        {"an unsorted hi-score table",
         [](std::string& f) { PutI32(f, 40 + 13 * 260 + 256, 5000); },
         [](TCProfileStore& store, const std::string&, ProfileStoreTest&) {
             // Rows are kept in the order read, not sorted on load.
             EXPECT_EQ(store.GetHiScoreTable(true)[13].score, 5000) << "rows as read";
             // The place is the count of rows with a higher score; only row 13's 5000 beats 2000,
             // so the place is 1.
             EXPECT_EQ(store.AddHiScore(true, L"New", 2000), 1) << "counts every higher row";
         }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder holding two records (Al, Bo) and no backup.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        MakeFileWith({L"Al", L"Bo"});
        std::filesystem::remove(Path() + ".bak");
        std::string bytes = FileBytes();
        c.damage(bytes);
        WriteBytes(bytes);
        TCProfileStore store = MakeStore();
        EXPECT_TRUE(store.Load());
        c.check(store, bytes, *this);
    }
}

// A file is whole when it holds the full header and tables, then only complete records, and its
// magic checks out.
bool IsWholeFile(const std::string& bytes)
{
    return bytes.size() >= kRecords && (bytes.size() - kRecords) % kRecord == 0 && CheckMagic(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Collects the names of every stored record in file order.
std::vector<std::wstring> PlayerNames(const TCProfileStore& store)
{
    std::vector<TCPlayerProfile> all;
    store.ReadAllProfiles(all);
    std::vector<std::wstring> names;
    for (const TCPlayerProfile& profile : all)
        names.push_back(NameText(profile.name));
    return names;
}

// A damaged file is never made the backup: a whole backup gives every player back, and without
// one every whole record stays; either way the damaged file is kept and the player is told.
TEST_F(ProfileStoreTest, ADamagedFileNeverCostsTheBackupItsPlayers)
{
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        std::vector<std::wstring> salvaged; // the players left without a backup
        bool careerRowKept;                 // the player's career row, without a backup
    };
    // Cut by one byte from three records (7320 + 2760 bytes) leaves Al and Bo whole. "Cut in half"
    // leaves 5040 bytes, past the career row 0 at 3680..3939 but short of any record, while a cut
    // to 3000 also loses that row.
    const std::vector<Case> cases = {
        {"cut by one byte", [](std::string& f) { f.pop_back(); }, {L"Al", L"Bo"}, true},
        {"cut by one record", [](std::string& f) { f.resize(f.size() - kRecord); }, {L"Al", L"Bo"}, true},
        {"cut in half", [](std::string& f) { f.resize(f.size() / 2); }, {}, true},
        {"cut inside the tables", [](std::string& f) { f.resize(3000); }, {}, false},
        {"a bad header", [](std::string& f) { PutI32(f, 16, 17); }, {}, false},
        {"garbage", [](std::string& f) { for (size_t i = 0; i < f.size(); ++i) f[i] = char(i * 7919 >> 3); }, {}, false},
        {"emptied", [](std::string& f) { f.clear(); }, {}, false},
    };
    for (const Case& c : cases) {
        for (const bool withBackup : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (withBackup ? ", whole backup" : ", no backup"));
            std::filesystem::remove_all(folder_);
            std::filesystem::create_directories(folder_);
            // Each run writes three records, puts Al atop the career table, makes record 0 current
            // and saves on leaving the scope.
            MakeFileWith({L"Al", L"Bo", L"Cy"});
            {
                TCProfileStore store = MakeStore();
                store.Load();
                store.AddHiScore(false, L"Al", 999999);
                // With record 0 current, losing the last record cannot be hidden behind a current
                // index that points past the end.
                ASSERT_TRUE(store.ReadProfile(0)); // the first current, so a lost last record hides behind no index
            }
            const std::string backup = FileBytes();
            ASSERT_TRUE(IsWholeFile(backup));
            if (withBackup)
                std::filesystem::copy_file(Path(), Path() + ".bak", std::filesystem::copy_options::overwrite_existing);
            else
                std::filesystem::remove(Path() + ".bak");
            std::string damaged = backup;
            c.damage(damaged);
            WriteBytes(damaged);

            // Captures the store's message on standard error so the test can check that it names
            // the file.
            testing::internal::CaptureStderr();
            TCProfileStore store = MakeStore();
            EXPECT_TRUE(store.Load());
            store.SaveTables(); // and the player quits
            const std::string said = testing::internal::GetCapturedStderr();

            // An empty file with no backup is handled like a first start: no notice and no ".bad".
            const bool fresh = damaged.empty() && !withBackup;
            const std::vector<std::wstring> everyone = {L"Al", L"Bo", L"Cy"};
            EXPECT_EQ(PlayerNames(store), withBackup ? everyone : c.salvaged);
            // The career row survives without a backup only where the cut left the career table's
            // first row intact.
            EXPECT_EQ(NameText(store.GetHiScoreTable(false)[0].name), withBackup || c.careerRowKept ? L"Al" : L"C01");
            EXPECT_TRUE(IsWholeFile(FileBytes()));
            if (withBackup) {
                EXPECT_EQ(FileBytes(".bak"), backup) << "the backup is never overwritten by a damaged file";
                EXPECT_EQ(NameText(store.CurrentProfile().name), L"Al");
            } else {
                // Without a backup, any backup the store makes must itself be a whole file.
                EXPECT_TRUE(!std::filesystem::exists(Path() + ".bak") || IsWholeFile(FileBytes(".bak")));
            }
            if (fresh) {
                EXPECT_EQ(store.TakeNotice(), TCProfileNotice::None);
                continue;
            }
            if (!damaged.empty()) {
                EXPECT_EQ(FileBytes(".bad"), damaged) << "the damaged file is kept";
            }
            // An empty file is reported as "is empty" and any other damage as "is damaged", each
            // followed by the file's path.
            EXPECT_NE(said.find(Path() + (damaged.empty() ? " is empty" : " is damaged")), std::string::npos) << said;
            EXPECT_EQ(store.TakeNotice(), withBackup ? TCProfileNotice::Restored : TCProfileNotice::Salvaged);
            // TakeNotice clears the notice, so a second call returns None.
            EXPECT_EQ(store.TakeNotice(), TCProfileNotice::None) << "told once";
        }
    }
}

TEST_F(ProfileStoreTest, AnEmptyFileTakesTheDefaultsWithNothingSetAside)
{
    // An empty file, unlike a damaged one, is replaced by the defaults without being kept as
    // ".bad".
    WriteBytes("");
    TCProfileStore store = MakeStore();
    store.Load();
    EXPECT_EQ(FileBytes().size(), kRecords);
    EXPECT_FALSE(std::filesystem::exists(Path() + ".bad"));
}

TEST_F(ProfileStoreTest, SavesReportFailureAndLeaveWhatIsNotAFileAlone)
{
    // A directory at the file's path makes every save fail, and the directory must still be there
    // afterwards.
    std::filesystem::create_directory(Path());
    TCProfileStore store = MakeStore();
    store.Load();
    EXPECT_FALSE(store.SaveTables());
    EXPECT_FALSE(store.CreateProfile(L"Ann"));
    EXPECT_TRUE(std::filesystem::is_directory(Path()));

    // The parent folder does not exist, so loading falls back to the defaults while saving reports
    // failure.
    TCProfileStore nowhere((folder_ / "missing" / "pref.dat").string(), DefaultRowText);
    EXPECT_TRUE(nowhere.Load()) << "the defaults still apply";
    EXPECT_FALSE(nowhere.SaveTables());
}

TEST_F(ProfileStoreTest, MutedSettingsApplySilence)
{
    TCProfileStore store = MakeStore();
    store.Load();
    // With muted set, ApplySettings sends 0 for both volumes whatever the stored levels are, and
    // windowed is passed through.
    store.Header().muted = 1;
    store.Header().windowed = 1;
    store.ApplySettings();
    EXPECT_EQ(target_.music, 0);
    EXPECT_EQ(target_.sound, 0);
    EXPECT_EQ(target_.windowed, 1);
}

TEST_F(ProfileStoreTest, HiScoresKeepOneRowPerNameInScoreOrder)
{
    struct Case {
        const char* what;
        std::wstring name;
        int32_t score;
        int place;
        std::vector<std::wstring> top; // rows 0..10 afterwards
    };
    // Rows R0..R13 score 1400, 1300, ..., 100.
    const std::vector<std::wstring> before = {L"R0", L"R1", L"R2", L"R3", L"R4", L"R5",
                                              L"R6", L"R7", L"R8", L"R9", L"R10"};
    // Place 14 (the table size) means the score took no row; a tie is placed above the existing
    // equal score, and a name already present keeps a single row, the better one.
    const std::vector<Case> cases = {
        {"a tie goes above the older row", L"New", 900, 5, {L"R0", L"R1", L"R2", L"R3", L"R4", L"New", L"R5", L"R6", L"R7", L"R8", L"R9"}},
        {"the same name lower down moves up", L"R9", 1150, 3, {L"R0", L"R1", L"R2", L"R9", L"R3", L"R4", L"R5", L"R6", L"R7", L"R8", L"R10"}},
        {"the same name at the place is replaced", L"R3", 1150, 3, {L"R0", L"R1", L"R2", L"R3", L"R4", L"R5", L"R6", L"R7", L"R8", L"R9", L"R10"}},
        {"a better row of the same name stays", L"R1", 1000, 14, before},
        {"score 0", L"New", 0, 14, before},
        {"below the last row", L"New", 99, 14, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCProfileStore store(Path());
        TCHiScoreTable& table = store.GetHiScoreTable(false);
        for (size_t row = 0; row < table.size(); ++row)
            table[row] = {MakeName(L"R" + std::to_wstring(row)), int32_t(1400 - 100 * row)};
        EXPECT_EQ(store.AddHiScore(false, c.name, c.score), c.place);
        for (size_t row = 0; row < c.top.size(); ++row)
            EXPECT_EQ(NameText(table[row].name), c.top[row]) << row;
        // Only a placed score can be checked in its row.
        if (c.place < 14) {
            EXPECT_EQ(table[size_t(c.place)].score, c.score);
        }
        EXPECT_EQ(store.GetHiScoreTable(true)[0].score, 0) << "the other table is untouched";
    }
}

TEST_F(ProfileStoreTest, DeletingARecordKeepsTheRightPlayerCurrent)
{
    struct Case {
        int current, deleted;
        std::wstring nowCurrent;
        int index;
    };
    // Each case gives the current index before deletion, the deleted index, and the expected
    // current name and index after.
    const std::vector<Case> cases = {
        {1, 1, L"A", 0}, // the current one: record 0
        {2, 0, L"C", 1}, // one before it: the same player one lower
        {0, 2, L"A", 0}, // one after it: nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        MakeFileWith({L"A", L"B", L"C"});
        TCProfileStore store = MakeStore();
        store.Load();
        ASSERT_TRUE(store.ReadProfile(c.current));
        // An unsaved change to the current record must survive a deletion that leaves that player
        // in place.
        store.CurrentProfile().bestScore[1] = 777; // not yet saved
        ASSERT_TRUE(store.DeleteProfile(c.deleted));
        EXPECT_EQ(NameText(store.CurrentProfile().name), c.nowCurrent);
        EXPECT_EQ(store.Header().currentProfile, c.index);
        TCProfileStore reloaded = MakeStore();
        reloaded.Load();
        EXPECT_EQ(NameText(reloaded.CurrentProfile().name), c.nowCurrent);
        std::vector<TCPlayerProfile> all;
        reloaded.ReadAllProfiles(all);
        ASSERT_EQ(all.size(), 2u);
        // When the current record itself is deleted, record 0 becomes current and its stored
        // values load.
        if (c.current != c.deleted) {
            EXPECT_EQ(reloaded.CurrentProfile().bestScore[1], 777) << "unsaved progress of who stays";
        }
    }
}

TEST_F(ProfileStoreTest, TheLastDeletedProfileDoesNotComeBack)
{
    MakeFileWith({L"Solo"});
    TCProfileStore store = MakeStore();
    store.Load();
    // With one record, index 1 and index -1 are both refused.
    EXPECT_FALSE(store.DeleteProfile(1));
    EXPECT_FALSE(store.DeleteProfile(-1));
    ASSERT_TRUE(store.DeleteProfile(0));
    EXPECT_FALSE(store.IsCurrentProfileValid());
    EXPECT_EQ(store.Header().currentProfile, -1);
    EXPECT_EQ(NameText(store.CurrentProfile().name), L"unknown");
    store.SaveTables();
    EXPECT_EQ(FileBytes().size(), kRecords);
    EXPECT_EQ(I32At(FileBytes(), 32), -1);
}

TEST_F(ProfileStoreTest, OpeningAllLevelsForADeveloper)
{
    TCProfileStore store = MakeStore();
    store.Load();
    store.CurrentProfile().upgrades.fill(1);
    store.CurrentProfile().expert[3] = 1;
    store.DebugOpenAllLevels();
    const TCPlayerProfile& profile = store.CurrentProfile();
    // Opening all levels sets highestLevel to 59 and each best score to 100 × day, as 3700 for day
    // 37 shows.
    EXPECT_EQ(profile.highestLevel, 59);
    EXPECT_EQ(profile.bestScore[37], 3700);
    EXPECT_EQ(profile.expert[3], 0);
    EXPECT_EQ(profile.achievements[15][2] + profile.achievements[35][1] + profile.achievements[35][4], 3);
    EXPECT_EQ(profile.achievements[15][1], 0);
    // Upgrades are first set all to 1, then the call leaves exactly 15 set, with index 13 cleared
    // and 14 kept.
    EXPECT_EQ(std::count(profile.upgrades.begin(), profile.upgrades.end(), 1), 15);
    EXPECT_EQ(profile.upgrades[13], 0);
    EXPECT_EQ(profile.upgrades[14], 1);
}

// A writer killed at any moment of a save leaves a complete file: the one before or the one after.
TEST_F(ProfileStoreTest, KillingTheWriterMidSaveLeavesACompleteFile)
{
    MakeFileWith({L"Ann"});
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The child saves in an endless loop and never returns to the test; only the SIGKILL ends
        // it.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TCProfileStore store(Path());
            store.Load();
            for (int32_t money = 1;; ++money) {
                store.CurrentProfile().bestScore[1] = money;
                store.SaveTables();
            }
        }
        // Each attempt waits 7 ms longer, so the kill falls at different points of the save.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + attempt * 7));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // After the kill, the file on disk is one whole record long, neither cut short nor grown.
        ASSERT_EQ(FileBytes().size(), kRecords + kRecord);
        TCProfileStore store = MakeStore();
        store.Load();
        EXPECT_TRUE(store.IsCurrentProfileValid());
        EXPECT_EQ(NameText(store.CurrentProfile().name), L"Ann");
        EXPECT_FALSE(std::filesystem::exists(Path() + ".bad"));
        EXPECT_EQ(plat::ListDir(folder_.string(), ".tmp").size(), 0u) << "the killed writer's temporary file is cleared";
    }
}

// A save that changes the file (a new player, a finished day), killed at each step of each of its
// writes: afterwards the old or the new content loads whole, never neither, and the backup is whole.
int gStepsLeft = 0;

// Kills the process at the step gStepsLeft counted down from, so a chosen step is the last one
// that runs.
void CountDownStep(plat::ReplaceStep)
{
    if (--gStepsLeft == 0)
        raise(SIGKILL);
}

// Counts each replace step of an unkilled save, to learn how many kill points there are.
void CountStep(plat::ReplaceStep) { ++gStepsLeft; }

TEST_F(ProfileStoreTest, AChangingSaveKilledAtAnyStepLeavesTheOldOrTheNewFile)
{
    struct Change {
        const char* what;
        std::function<void(TCProfileStore&)> make;
        std::vector<std::wstring> players; // afterwards
        int32_t money;                     // Ann's best on day 1 afterwards
    };
    const std::vector<Change> changes = {
        {"a new player", [](TCProfileStore& store) { store.CreateProfile(L"Bo"); }, {L"Ann", L"Bo"}, 5},
        {"a finished day",
         [](TCProfileStore& store) {
             store.CurrentProfile().bestScore[1] = 99;
             store.SaveTables();
         },
         {L"Ann"}, 99},
    };
    auto setUp = [this] {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        MakeFileWith({L"Ann"});
        TCProfileStore store = MakeStore();
        store.Load();
        store.CurrentProfile().bestScore[1] = 5;
        store.SaveTables();
    };
    for (const Change& change : changes) {
        setUp();
        gStepsLeft = 0;
        {
            TCProfileStore store = MakeStore();
            store.Load();
            // The observer is set only around the change, so the steps counted belong to that
            // change's saves alone.
            plat::SetReplaceStepObserver(CountStep);
            gStepsLeft = 0;
            change.make(store);
            plat::SetReplaceStepObserver(nullptr);
        }
        // The number of replace steps this change takes, each one tried as a kill point below.
        const int steps = gStepsLeft;
        ASSERT_GT(steps, 5);
        for (int step = 1; step <= steps; ++step) {
            SCOPED_TRACE(std::string(change.what) + ", killed at step " + std::to_string(step));
            setUp();
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                TCProfileStore store(Path());
                store.Load();
                // Set in the child only; the fork gave it its own copy of the counter.
                gStepsLeft = step;
                plat::SetReplaceStepObserver(CountDownStep);
                change.make(store);
                // The change finished without being killed; _exit ends the child without running
                // the test framework's exit handlers.
                _exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            // Each step up to the counted total must have been reached and must have killed the
            // child.
            ASSERT_TRUE(WIFSIGNALED(status));
            TCProfileStore store = MakeStore();
            store.Load();
            std::vector<TCPlayerProfile> all;
            store.ReadAllProfiles(all);
            ASSERT_FALSE(all.empty());
            const std::vector<std::wstring> players = PlayerNames(store);
            // The state must match the change's result or the state before it: both the player
            // list and Ann's day-1 best.
            const bool isNew = players == change.players && all[0].bestScore[1] == change.money;
            const bool isOld = players == std::vector<std::wstring>{L"Ann"} && all[0].bestScore[1] == 5;
            EXPECT_TRUE(isNew || isOld);
            EXPECT_TRUE(store.IsCurrentProfileValid());
            EXPECT_EQ(store.TakeNotice(), TCProfileNotice::None);
            EXPECT_FALSE(std::filesystem::exists(Path() + ".bad"));
            EXPECT_TRUE(IsWholeFile(FileBytes(".bak")));
            EXPECT_EQ(plat::ListDir(folder_.string(), ".tmp").size(), 0u);
        }
    }
}

} // namespace
