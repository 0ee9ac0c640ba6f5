/*
 * Keeps the profile file: a fixed header, two hi-score tables at fixed offsets, then whole player
 * records of a fixed size. Load reads the file whole before writing anything. A damaged file is
 * copied to ".bad", then the store restores from ".bak" when that backup is whole, or salvages
 * what the damaged file still holds whole. Every save reads the file back and has ComposeImage
 * rebuild it from the records on disk plus the in-memory header, tables and current profile. The
 * result is written atomically, and the previous file is kept as backup only when the file read
 * back was whole. Once writable_ is cleared, every write is refused for the rest of the run.
 */
#include "game/shell/TCProfileStore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "platform/DebugOut.h"
#include "platform/Files.h"

namespace {

using namespace pref;

void Warn(const std::string& text) { plat::DebugOut("WARNING: " + text + "\n"); }

// Each byte becomes one wide character, which is enough for the ASCII ids built in ResetHiScores.
std::wstring WidenId(const std::string& id) { return std::wstring(id.begin(), id.end()); }

// The engine's integer rule: an optional leading '-', then the digits up to the first other
// character ("12ab" is 12, "" and "+5" are 0). Held inside int32.
int32_t LeadingInteger(std::wstring_view text)
{
    const bool negative = !text.empty() && text.front() == L'-';
    int64_t value = 0;
    for (size_t i = negative ? 1 : 0; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - L'0'), int64_t(std::numeric_limits<int32_t>::max()) + 1);
    value = negative ? -value : value;
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Characters are compared up to the first terminator the two names share; anything after it is
// ignored, and two names that fill the array with no terminator are equal when all their
// characters match.
bool SameName(const TCName& a, const TCName& b)
{
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

// The span is clipped to the image: with a 100-byte image, offset 90 and count 40 give 10 bytes,
// and an offset past the end gives an empty span.
std::span<const uint8_t> Bytes(const std::string& image, size_t offset, size_t count)
{
    if (offset >= image.size())
        return {};
    return {reinterpret_cast<const uint8_t*>(image.data()) + offset, std::min(count, image.size() - offset)};
}

template <size_t N>
std::span<uint8_t, N> Place(std::string& image, size_t offset)
{
    // Nothing is checked here; callers must size the image so that offset + N fits inside it.
    return std::span<uint8_t, N>(reinterpret_cast<uint8_t*>(image.data()) + offset, N);
}

// What a file holds whole, and what is wrong with it.
struct FileState {
    bool ours = false; // our header: its tables and whole records can be read
    std::string damage; // empty for a whole file
};

// The checks run in order, and the first failure found is reported. Before the version matches,
// the file is not ours and nothing in it is used; after that, damage in the tables or records
// still leaves the header readable.
FileState Inspect(const std::string& image)
{
    FileState state;
    const size_t size = image.size();
    if (size < kHeaderSize) {
        state.damage = "its header is cut short (" + std::to_string(size) + " of 40 bytes)";
        return state;
    }
    const TCPrefHeader header = DecodeHeader(Bytes(image, 0, kHeaderSize).first<kHeaderSize>());
    if (!CheckMagic(Bytes(image, 0, kHeaderSize))) {
        state.damage = "it is not a profile file of this game";
        return state;
    }
    if (header.version != kVersion) {
        state.damage = "it is of version " + std::to_string(header.version) + ", not " + std::to_string(kVersion);
        return state;
    }
    state.ours = true;
    // A record count of 0 in the header is not compared with the file's size, and a trailing
    // fragment is measured as the remainder after the last whole record.
    if (size < kRecordsOffset)
        state.damage = "its hi-score tables are cut short (" + std::to_string(size) + " of 7320 bytes)";
    else if (const size_t rest = (size - kRecordsOffset) % kRecordSize)
        state.damage = "its last record is cut short (" + std::to_string(rest) + " of 920 bytes)";
    else if (header.recordCount != 0 && int64_t(header.recordCount) != int64_t(RecordCount(size)))
        state.damage = "it holds " + std::to_string(RecordCount(size)) + " records where it was written with "
                       + std::to_string(header.recordCount);
    return state;
}

bool HasGoodHeader(const std::string& image) { return Inspect(image).ours; }

// The rows a cut table still holds whole, and below them in score order the defaults it had.
void KeepWholeRows(TCHiScoreTable& table, const std::string& image, size_t offset)
{
    // Only whole rows count: bytes for 3.5 rows give 3, and a table that starts past the end gives
    // none, which keeps the defaults.
    const size_t whole = image.size() <= offset ? 0 : std::min(kRows, (image.size() - offset) / kRowSize);
    if (whole == 0)
        return;
    // DecodeTable may receive a clipped span, but only the first whole rows are used.
    const TCHiScoreTable stored = DecodeTable(Bytes(image, offset, kTableSize));
    if (whole == kRows) {
        table = stored;
        return;
    }
    std::vector<TCHiScoreRow> rows;
    for (size_t row = 0; row < whole; ++row)
        rows.push_back(stored[row]);
    // The defaults are appended after the stored rows, so the stable sort keeps stored rows above
    // defaults with the same score; the top kRows are kept.
    rows.insert(rows.end(), table.begin(), table.end());
    std::stable_sort(rows.begin(), rows.end(), [](const TCHiScoreRow& a, const TCHiScoreRow& b) { return a.score > b.score; });
    std::copy_n(rows.begin(), kRows, table.begin());
}

// Names are scanned up to their terminator, and the career sums run over 1..highest.
void MakeSafe(TCHiScoreTable& table)
{
    // Forcing the last character to zero makes every scan of the name stop inside the array.
    for (TCHiScoreRow& row : table)
        row.name.back() = 0;
}

void MakeSafe(TCPlayerProfile& profile)
{
    profile.name.back() = 0;
    // For example, a stored highest level of 0 becomes 1, and a level past kLevels + 1 becomes
    // kLevels + 1.
    profile.highestLevel = std::clamp(profile.highestLevel, 1, kLevels + 1);
}

} // namespace

TCProfileStore::TCProfileStore(std::string path, TCTextSource texts, ITCProfileSettingsTarget* target)
    : path_(std::move(path)), texts_(std::move(texts)), target_(target)
{
}

// The file lives in the platform's per-user data directory for this game.
std::string TCProfileStore::DefaultPath() { return plat::UserDataDir("Trilvo Games", "Velmira2") + "pref.dat"; }

void TCProfileStore::SetTextSource(TCTextSource texts) { texts_ = std::move(texts); }

void TCProfileStore::SetSettingsTarget(ITCProfileSettingsTarget* target) { target_ = target; }

bool TCProfileStore::Load()
{
    // Leftover temporaries beside the file and its backup are removed before anything is read.
    plat::RemoveStaleTemporaries(path_);
    plat::RemoveStaleTemporaries(path_ + ".bak");
    std::string image, why;
    const plat::FileRead read = plat::ReadWholeFile(path_, &image, &why);
    if (read == plat::FileRead::Read) {
        // Everything is read before anything is written: a save from here would put the empty
        // tables over the stored ones.
        const FileState state = Inspect(image);
        if (state.damage.empty())
            TakeImage(image);
        else
            Recover(image, state.damage);
    } else {
        // Any other result, such as a missing file, takes the defaults without a warning and
        // leaves writable_ unchanged.
        if (read == plat::FileRead::NotAFile) {
            Warn(path_ + " is not a regular file (" + why + "); the defaults are used and nothing is saved there");
            writable_ = false;
        } else if (read == plat::FileRead::Unreadable) {
            // Writing stays allowed only if the unreadable file could be moved aside, so that
            // nothing is written over it.
            writable_ = plat::SetAside(path_);
            if (writable_)
                Warn(path_ + " cannot be read (" + why + "); it was set aside as " + path_ + ".bad and the defaults are used");
            else
                Warn(path_ + " cannot be read (" + why + ") and could not be set aside (" + std::strerror(errno)
                     + "); the defaults are used and the file is left as it is");
        }
        TakeDefaults();
    }
    // The settings come from the header that was just loaded, restored or defaulted; SaveTables
    // then writes at once, so a fresh start creates the file, and Load returns true in every case.
    ApplySettings();
    SaveTables();
    return true;
}

void TCProfileStore::TakeImage(const std::string& image)
{
    header_ = DecodeHeader(Bytes(image, 0, kHeaderSize).first<kHeaderSize>());
    survival_ = DecodeTable(Bytes(image, kSurvivalOffset, kTableSize));
    career_ = DecodeTable(Bytes(image, kCareerOffset, kTableSize));
    MakeSafe(survival_);
    MakeSafe(career_);
    // When the header's current index names no whole record, the store falls back to the
    // placeholder profile with no record.
    if (!SelectProfile(image, header_.currentProfile))
        ForgetProfile();
}

void TCProfileStore::TakeDefaults()
{
    InitHeader();
    ForgetProfile();
}

void TCProfileStore::Recover(const std::string& damaged, const std::string& damage)
{
    std::string backup, why;
    // A backup counts only if it was read and Inspect finds no damage in it.
    const bool backupWhole = plat::ReadWholeFile(path_ + ".bak", &backup, &why) == plat::FileRead::Read
                             && Inspect(backup).damage.empty();
    // An empty file is a fresh start unless a backup says otherwise.
    if (damaged.empty() && !backupWhole) {
        TakeDefaults();
        return;
    }
    const std::string problem = path_ + (damaged.empty() ? " is empty" : " is damaged: " + damage);
    // If the damaged file cannot be copied aside, the store stops writing, so the only copy the
    // player has is not overwritten.
    if (!damaged.empty() && !KeepDamaged(damaged)) {
        Warn(problem + "; it could not be kept as " + path_ + ".bad (" + std::strerror(errno)
             + "), so it is left as it is and the defaults are used");
        writable_ = false;
        TakeDefaults();
        return;
    }
    const std::string kept = damaged.empty() ? "" : "; the damaged file was kept as " + path_ + ".bad";
    // The backup is used only if it could be copied over the main file; if that copy fails, the
    // store falls through to salvaging.
    if (backupWhole && plat::ReplaceFileAtomically(path_, backup)) {
        TakeImage(backup);
        notice_ = TCProfileNotice::Restored;
        Warn(problem + "; the players were taken from its backup " + path_ + ".bak" + kept);
        return;
    }
    Salvage(damaged);
    notice_ = TCProfileNotice::Salvaged;
    Warn(problem + "; there is no whole backup, so "
         + (Inspect(damaged).ours ? "what it still held whole was kept" : "the defaults are used") + kept);
}

void TCProfileStore::Salvage(const std::string& damaged)
{
    // The store starts from defaults, so a file that is not ours contributes nothing; an ours file
    // adds its header with settings and current index, the whole table rows and the current
    // profile if its record is whole.
    TakeDefaults();
    if (Inspect(damaged).ours) {
        header_ = DecodeHeader(Bytes(damaged, 0, kHeaderSize).first<kHeaderSize>());
        KeepWholeRows(survival_, damaged, kSurvivalOffset);
        KeepWholeRows(career_, damaged, kCareerOffset);
        MakeSafe(survival_);
        MakeSafe(career_);
        if (!SelectProfile(damaged, header_.currentProfile))
            ForgetProfile();
    }
    // Written at once and not made the backup: the next save finds a whole file.
    WriteFileImage(ComposeImage(damaged), false);
}

// The copy replaces any earlier ".bad" file.
bool TCProfileStore::KeepDamaged(const std::string& image) const
{
    return plat::ReplaceFileAtomically(path_ + ".bad", image);
}

// The notice is reset as it is read, so each restore or salvage is reported once.
TCProfileNotice TCProfileStore::TakeNotice() { return std::exchange(notice_, TCProfileNotice::None); }

void TCProfileStore::InitHeader()
{
    header_ = TCPrefHeader{};
    ResetHiScores();
}

void TCProfileStore::ResetHiScores()
{
    // Ids run "record_survival_name_01" and so on for row 1. Without a text source, the id itself
    // is used, so every default name is its id and every default value parses to 0, because the id
    // does not start with a digit.
    auto text = [this](const char* format, size_t row) {
        char id[64];
        std::snprintf(id, sizeof(id), format, int(row));
        return texts_ ? texts_(id) : WidenId(id);
    };
    for (size_t row = 1; row <= kRows; ++row) {
        survival_[row - 1] = {MakeName(text("record_survival_name_%02d", row)),
                              LeadingInteger(text("record_survival_value_%02d", row))};
        career_[row - 1] = {MakeName(text("record_career_name_%02d", row)),
                            LeadingInteger(text("record_career_value_%02d", row))};
    }
}

void TCProfileStore::ApplySettings()
{
    // Without a target, the settings stay in the header unused.
    if (!target_)
        return;
    // Muting sends 0 for both volumes whatever is stored; otherwise each volume is clamped to
    // 0..100, so 150 becomes 100.
    const bool muted = header_.muted != 0;
    target_->SetSoundVolume(muted ? 0 : std::clamp(header_.soundVolume, 0, 100));
    target_->SetMusicVolume(muted ? 0 : std::clamp(header_.musicVolume, 0, 100));
    target_->SwitchScreenMode(header_.windowed != 0);
}

std::string TCProfileStore::ReadFileImage() const
{
    std::string image, why;
    // Every read failure gives an empty image, which Inspect reports as damaged and not ours.
    return plat::ReadWholeFile(path_, &image, &why) == plat::FileRead::Read ? image : std::string();
}

// whole is false for an empty or damaged file. An empty file is not copied aside, and nothing is
// copied while the store cannot write.
std::string TCProfileStore::ReadForWrite(bool* whole) const
{
    const std::string onDisk = ReadFileImage();
    const FileState state = Inspect(onDisk);
    *whole = state.damage.empty();
    // Damaged since it was read: kept for the player, and never made the backup.
    if (!*whole && !onDisk.empty() && writable_) {
        if (KeepDamaged(onDisk))
            Warn(path_ + " is damaged: " + state.damage + "; it was kept as " + path_ + ".bad and only what it held whole is saved");
        else
            Warn(path_ + " is damaged: " + state.damage + " and could not be kept as " + path_ + ".bad");
    }
    return onDisk;
}

bool TCProfileStore::WriteFileImage(std::string image, bool keepPrevious)
{
    if (!writable_) {
        Warn(path_ + " is kept as it is; the profiles are not saved");
        return false;
    }
    // keepPrevious is true only when the file read back was whole, so a damaged file never becomes
    // the backup.
    if (!plat::ReplaceFileAtomically(path_, image, keepPrevious)) {
        Warn(path_ + " could not be written (" + std::strerror(errno) + ")");
        return false;
    }
    return true;
}

// The image starts as kRecordsOffset zero bytes, then takes the whole records on disk. If the
// current profile has no record yet, it is appended: with 3 records on disk and a current index of
// -1, the index becomes 3 and the image grows by one record. The profile, both tables and the
// header are then encoded over the image.
std::string TCProfileStore::ComposeImage(const std::string& onDisk)
{
    // Whole records only: a fragment at the end is no record, and a new one goes where it was.
    size_t records = HasGoodHeader(onDisk) ? RecordCount(onDisk.size()) : 0;
    std::string image(kRecordsOffset, '\0');
    // With no whole records, the count is 0 and nothing is appended, whatever the disk held.
    image.append(onDisk, std::min(onDisk.size(), kRecordsOffset), records * kRecordSize);
    if (profileValid_) {
        if (header_.currentProfile < 0 || size_t(header_.currentProfile) >= records) {
            header_.currentProfile = int32_t(records++);
            image.resize(kRecordsOffset + records * kRecordSize);
        }
        EncodeProfile(profile_, Place<kRecordSize>(image, kRecordsOffset + size_t(header_.currentProfile) * kRecordSize));
    }
    EncodeTable(survival_, Place<kTableSize>(image, kSurvivalOffset));
    EncodeTable(career_, Place<kTableSize>(image, kCareerOffset));
    EncodeHeaderOf(image);
    return image;
}

void TCProfileStore::EncodeHeaderOf(std::string& image)
{
    // The record count is recomputed from the image size on every encode, so it matches what is
    // written.
    header_.recordCount = int32_t(RecordCount(image.size()));
    EncodeHeader(header_, Place<kHeaderSize>(image, 0));
}

bool TCProfileStore::SaveTables()
{
    bool whole = false;
    const std::string onDisk = ReadForWrite(&whole);
    return WriteFileImage(ComposeImage(onDisk), whole);
}

// Without a valid profile there is nothing to save, and false is returned.
bool TCProfileStore::SaveCurrentProfile() { return profileValid_ && SaveTables(); }

bool TCProfileStore::SelectProfile(const std::string& image, int index)
{
    // The index is checked against the whole records in the given image, not against the header's
    // count.
    if (index < 0 || !HasGoodHeader(image) || size_t(index) >= RecordCount(image.size()))
        return false;
    profile_ = DecodeProfile(Bytes(image, kRecordsOffset + size_t(index) * kRecordSize, kRecordSize).first<kRecordSize>());
    MakeSafe(profile_);
    profileValid_ = true;
    header_.currentProfile = index;
    return true;
}

void TCProfileStore::ForgetProfile()
{
    // The placeholder name, the cleared flag and index -1 together make ComposeImage write no
    // record for it.
    InitProfile(L"unknown");
    profileValid_ = false;
    header_.currentProfile = -1;
}

bool TCProfileStore::ReadProfile(int index)
{
    // On success, the store saves at once so that the header's current index on disk points at the
    // new profile.
    if (!SelectProfile(ReadFileImage(), index))
        return false;
    SaveTables();
    return true;
}

// Profiles are appended to the list without clearing it, and nothing is appended when the file is
// not ours.
void TCProfileStore::ReadAllProfiles(std::vector<TCPlayerProfile>& list) const
{
    const std::string image = ReadFileImage();
    if (!HasGoodHeader(image))
        return;
    for (size_t i = 0; i < RecordCount(image.size()); ++i) {
        list.push_back(DecodeProfile(Bytes(image, kRecordsOffset + i * kRecordSize, kRecordSize).first<kRecordSize>()));
        MakeSafe(list.back());
    }
}

bool TCProfileStore::CreateProfile(std::wstring_view name, ProfileInit init, void* argument)
{
    // This first save writes the outgoing profile into its record before profile_ is replaced.
    // Index -1 then makes the second save append a new record, after the init callback has filled
    // the profile.
    SaveTables();
    InitProfile(name);
    header_.currentProfile = -1;
    profileValid_ = true;
    if (init)
        init(profile_, argument);
    return SaveTables();
}

void TCProfileStore::InitProfile(std::wstring_view name)
{
    // ResetCareer keeps the old name and reserved value, which are then overwritten here; an empty
    // name becomes "unknown".
    ResetCareer();
    profile_.reserved = 0;
    profile_.name = MakeName(name);
    if (profile_.name[0] == 0)
        profile_.name = MakeName(L"unknown");
}

void TCProfileStore::ResetCareer()
{
    const TCName name = profile_.name;
    const int32_t reserved = profile_.reserved;
    profile_ = TCPlayerProfile{};
    profile_.name = name;
    profile_.reserved = reserved;
}

bool TCProfileStore::DeleteProfile(int index)
{
    bool whole = false;
    const std::string onDisk = ReadForWrite(&whole);
    if (index < 0 || !HasGoodHeader(onDisk) || size_t(index) >= RecordCount(onDisk.size()))
        return false;
    // The current profile goes in first, so that unsaved progress of a player who stays is kept.
    std::string image = ComposeImage(onDisk);
    // Removing the record's bytes shifts every later record down by one index.
    image.erase(kRecordsOffset + size_t(index) * kRecordSize, kRecordSize);
    int32_t& current = header_.currentProfile;
    if (RecordCount(image.size()) == 0)
        ForgetProfile();
    else if (current >= index)
        SelectProfile(image, current == index ? 0 : current - 1);
    // The header is encoded again so that its record count and current index match the shortened
    // image.
    EncodeHeaderOf(image);
    return WriteFileImage(std::move(image), whole);
}

int TCProfileStore::AddHiScore(bool survival, std::wstring_view name, int32_t score)
{
    constexpr int kNotPlaced = int(kRows);
    TCHiScoreTable& table = GetHiScoreTable(survival);
    // Scores below 1 are never placed, and kRows means "not placed".
    if (score < 1)
        return kNotPlaced;
    // The place is the number of rows with a strictly higher score, so a new score goes above rows
    // it ties with.
    const int place = int(std::count_if(table.begin(), table.end(), [score](const TCHiScoreRow& row) { return row.score > score; }));
    if (place >= kNotPlaced)
        return kNotPlaced;
    const TCName entry = MakeName(name);
    auto same = std::find_if(table.begin(), table.end(), [&entry](const TCHiScoreRow& row) { return SameName(row.name, entry); });
    const int found = same == table.end() ? kNotPlaced - 1 : int(same - table.begin());
    if (found < place)
        return kNotPlaced; // that name's better row stays
    // Rows from the place down to the name's old row, or to the last row when the name is new,
    // shift down one, overwriting that row. With scores 900, 800, 700 and a new 750, the place is
    // 2, and the last row drops off.
    std::move_backward(table.begin() + place, table.begin() + found, table.begin() + found + 1);
    table[size_t(place)] = {entry, score};
    return place;
}

void TCProfileStore::DebugOpenAllLevels()
{
    profile_.highestLevel = kLevels;
    // The loop runs from 0 through kLevels inclusive, so bestScore needs kLevels + 1 entries; each
    // level's best score is its number times 100.
    for (int level = 0; level <= kLevels; ++level)
        profile_.bestScore[size_t(level)] = level * 100;
    profile_.expert = {};
    profile_.achievements = {};
    profile_.achievements[15][2] = 1;
    profile_.achievements[35][1] = 1;
    profile_.achievements[35][4] = 1;
    std::fill(profile_.upgrades.begin(), profile_.upgrades.begin() + 14, uint8_t(0));
    std::fill(profile_.upgrades.begin() + 14, profile_.upgrades.end(), uint8_t(1));
}

TCProfileStore& TheProfileStore()
{
    // The store is constructed once, on the first call, with the default path.
    static TCProfileStore store(TCProfileStore::DefaultPath());
    return store;
}
