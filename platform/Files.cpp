/*
 * Maps game data names onto a POSIX file system and does the game's file work. Paths are resolved
 * case-insensitively with a per-folder listing cache, and read-only opening and whole-file reading
 * refuse anything but regular files. It also builds the XDG per-user folders and replaces files
 * crash-safely through a per-process temporary, an optional hard-linked backup and a rename.
 * ResolvePath feeds OpenFile, WhyUnreadable and ListDir. ReplaceFileAtomically reports each stage
 * to an optional observer, and RemoveStaleTemporaries deletes what a killed writer leaves behind.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace plat {
namespace {

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // Only A to Z are folded; every other byte, including those of UTF-8 letters, must match
    // exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

struct Listing {
    // The folder's modification time when names was read; a different time triggers a re-read.
    timespec modified{};
    std::vector<std::string> names;
};

// Folder listings for the case-insensitive lookup, keyed by folder path.
class ListingCache {
public:
    // The entry of dir whose name matches name ignoring case, or "" when none does.
    std::string Find(const std::string& dir, std::string_view name)
    {
        struct stat info {};
        // A path that cannot be stat'ed or is not a folder gives no match and leaves the cache
        // alone. An empty dir means the current folder, which is what ResolvePath passes for
        // relative paths.
        if (stat(dir.empty() ? "." : dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return {};
        std::lock_guard lock(mutex_);
        // Creates an empty entry on first use, which the empty-names test below then fills.
        // Entries are never erased, so the map grows by one for each distinct folder looked up.
        Listing& listing = listings_[dir];
        // An empty folder is listed again on every call, since its empty list looks the same as
        // one never read.
        if (listing.modified.tv_sec != info.st_mtim.tv_sec || listing.modified.tv_nsec != info.st_mtim.tv_nsec
            || listing.names.empty()) {
            listing.modified = info.st_mtim;
            listing.names.clear();
            std::error_code error;
            // With the error_code form, a listing failure ends the loop instead of throwing and
            // keeps the names read so far.
            for (const auto& entry : fs::directory_iterator(dir.empty() ? "." : dir, error))
                listing.names.push_back(entry.path().filename().string());
        }
        // When several entries differ only in case, the first in directory order wins.
        for (const std::string& entry : listing.names)
            if (SameIgnoringAsciiCase(entry, name))
                return entry;
        return {};
    }

private:
    std::mutex mutex_;
    std::map<std::string, Listing> listings_;
};

ListingCache& Listings()
{
    static ListingCache cache;
    return cache;
}

bool Exists(const std::string& path)
{
    struct stat info {};
    // lstat, so a dangling symbolic link still counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string XdgDir(const char* variable, const char* fallbackUnderHome)
{
    const char* value = std::getenv(variable);
    // A value that is not an absolute path is ignored. Without HOME, the fallback goes under /tmp.
    if (value && *value == '/')
        return WithSlash(value);
    const char* home = std::getenv("HOME");
    return WithSlash(std::string(home && *home ? home : "/tmp") + "/" + fallbackUnderHome);
}

std::string AppDir(std::string base, const std::string& maker, const std::string& product)
{
    if (!maker.empty())
        base += maker + "/";
    base += product + "/";
    // The result of MakeDirs is ignored, so the path is returned even when the folder could not be
    // made.
    MakeDirs(base);
    return base;
}

bool WriteAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // A short write continues from where it stopped and EINTR retries. A zero return counts as
        // failure, so the loop cannot spin.
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += size_t(written);
    }
    return true;
}

void SyncFolderOf(const std::string& path)
{
    // For a name without '/', rfind gives npos and npos + 1 wraps to 0, so folder is empty and the
    // current folder is synced.
    std::string folder = path.substr(0, path.rfind('/') + 1);
    // Syncing the folder makes the rename durable, not only the file's contents.
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// Null means Step does nothing.
ReplaceStepObserver gStepObserver = nullptr;

void Step(ReplaceStep step)
{
    if (gStepObserver)
        gStepObserver(step);
}

// The current file becomes the backup in one rename, so a kill never leaves a backup half made;
// without a current file the backup stays as it is.
void KeepAsBackup(const std::string& path)
{
    const std::string backup = path + ".bak";
    // This is the "<path>.bak.<pid>.tmp" name that RemoveStaleTemporaries recognises; after the
    // "bak." part it reads the pid.
    const std::string link = backup + "." + std::to_string(::getpid()) + ".tmp";
    // link() fails when its target name exists, so a leftover from an earlier process with the
    // same pid is cleared first.
    std::remove(link.c_str());
    if (::link(path.c_str(), link.c_str()) != 0)
        return;
    Step(ReplaceStep::BackupLinked);
    std::rename(link.c_str(), backup.c_str());
    // A rename onto another name of the same file leaves both.
    std::remove(link.c_str());
}

} // namespace

std::string ResolvePath(std::string_view dataName)
{
    std::string path(dataName);
    std::replace(path.begin(), path.end(), '\\', '/');
    // An empty name, or one that exists as written, is returned without listing any folder.
    if (path.empty() || Exists(path))
        return path;

    // An absolute path keeps its leading '/' and the loop starts after it. Empty components are
    // skipped, so "a//b" becomes "a/b", but a trailing slash is kept.
    std::string resolved = path.front() == '/' ? "/" : "";
    size_t start = resolved.size();
    bool matching = true;
    // <= so that the last component, which has no slash after it, is also visited.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string_view component(path.data() + start, end - start);
        if (!component.empty()) {
            std::string candidate = resolved + std::string(component);
            // Once one component matches nothing, later ones cannot exist, so they are appended as
            // written without listing. Example: "Data/cfg/new.xml" next to a folder "data" holding
            // "cfg" gives "data/cfg/new.xml".
            if (matching && !Exists(candidate)) {
                std::string found = Listings().Find(resolved, component);
                if (found.empty())
                    matching = false;
                else
                    candidate = resolved + found;
            }
            resolved = candidate;
            if (end < path.size())
                resolved += '/';
        }
        start = end + 1;
    }
    return resolved;
}

namespace {

// "r" and "rb" count as read-only; "r+" does not.
bool ReadsOnly(std::string_view mode) { return mode.starts_with('r') && mode.find('+') == std::string_view::npos; }

// A reader must never wait on a FIFO's writer nor take a folder's size for a file's: the file
// is opened without blocking and kept only when it is a regular one, then read as usual.
FILE* OpenRegularForReading(const std::string& path, const char* mode)
{
    // O_NONBLOCK makes opening a FIFO that has no writer return at once.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // If fstat itself failed, info stays zeroed and the error reported is EINVAL.
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = ::fdopen(fd, mode);
    // fdopen owns the descriptor only on success, so it is closed here on failure.
    if (!file)
        ::close(fd);
    return file;
}

} // namespace

FILE* OpenFile(std::string_view dataName, const char* mode)
{
    const std::string path = ResolvePath(dataName);
    // Writing modes go straight to fopen on the resolved path, so a new file lands in the
    // case-matched folder.
    return ReadsOnly(mode) ? OpenRegularForReading(path, mode) : std::fopen(path.c_str(), mode);
}

std::string WhyUnreadable(std::string_view dataName)
{
    const std::string path = ResolvePath(dataName);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? "missing" : std::strerror(errno);
    if (!S_ISREG(info.st_mode))
        return "not a regular file";
    // access checks with the real user's rights; the empty string means readable.
    return ::access(path.c_str(), R_OK) == 0 ? "" : std::strerror(errno);
}

unsigned ReadU16LE(FILE* file)
{
    int low = std::fgetc(file);
    // Running out after the low byte also gives 0xFFFF, with that byte consumed. Bytes 0x34 0x12
    // give 0x1234.
    if (low == EOF)
        return 0xFFFF;
    int high = std::fgetc(file);
    if (high == EOF)
        return 0xFFFF;
    return unsigned(low) | (unsigned(high) << 8);
}

std::string ExeDir()
{
    std::error_code error;
    // If /proc/self/exe cannot be read, the current folder "./" is returned.
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return "./";
    return WithSlash(exe.parent_path().string());
}

std::string UserDataDir(const std::string& maker, const std::string& product)
{
    return AppDir(XdgDir("XDG_DATA_HOME", ".local/share"), maker, product);
}

std::string UserConfigDir(const std::string& maker, const std::string& product)
{
    return AppDir(XdgDir("XDG_CONFIG_HOME", ".config"), maker, product);
}

std::string UserConfigRoot() { return XdgDir("XDG_CONFIG_HOME", ".config"); }

std::string RuntimeDir()
{
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    // The system temporary folder is used when XDG_RUNTIME_DIR is unset or relative.
    std::string dir = value && *value == '/' ? WithSlash(value) : WithSlash(fs::temp_directory_path().string());
    MakeDirs(dir);
    return dir;
}

bool MakeDirs(const std::string& path)
{
    std::string normal = path;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    std::error_code error;
    fs::create_directories(normal, error);
    // Success is judged by the folder existing afterwards, so a folder that already exists also
    // gives true.
    return fs::is_directory(normal, error);
}

bool RemoveTree(const std::string& path)
{
    std::string normal = path;
    std::replace(normal.begin(), normal.end(), '\\', '/');
    std::error_code error;
    // symlink_status does not follow links, so a link to a folder is not a folder here and gives
    // false without deleting anything.
    if (!fs::is_directory(fs::symlink_status(normal, error)))
        return false;
    // remove_all removes a symbolic link itself, never what it points to.
    fs::remove_all(normal, error);
    return !error && !Exists(normal);
}

std::vector<std::string> ListDir(const std::string& dir, std::string_view suffix)
{
    std::vector<std::string> names;
    std::error_code error;
    // Through ResolvePath, dir may be written in any case; a folder that cannot be listed gives an
    // empty list.
    for (const auto& entry : fs::directory_iterator(ResolvePath(dir), error)) {
        std::string name = entry.path().filename().string();
        // is_regular_file follows links, so a link to a file is listed. An empty suffix matches
        // every name, because comparing zero bytes is equal.
        if (entry.is_regular_file(error) && name.size() >= suffix.size()
            && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

FileRead ReadWholeFile(const std::string& path, std::string* bytes, std::string* why)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        if (errno == ENOENT)
            return FileRead::Absent;
        struct stat info {};
        // After a failed open, a regular file at the path gives Unreadable, and anything else,
        // including a failed stat, gives NotAFile; why already holds the open's error.
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? FileRead::Unreadable : FileRead::NotAFile;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *why = "not a regular file";
        return FileRead::NotAFile;
    }
    // bytes is appended to, not cleared, so a buffer that already holds data keeps it in front.
    char chunk[16384];
    while (true) {
        ssize_t got = ::read(fd, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            *why = std::strerror(errno);
        if (got <= 0) {
            ::close(fd);
            // End of file gives Read. A read error gives Unreadable, with why set and bytes
            // holding what came before it.
            return got == 0 ? FileRead::Read : FileRead::Unreadable;
        }
        bytes->append(chunk, size_t(got));
    }
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes, bool keepPrevious)
{
    // Named per process, so two copies saving at once never write into one temporary file.
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    // O_TRUNC empties a temporary left by an earlier process with the same pid.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    Step(ReplaceStep::Opened);
    // The two halves exist so that the observer sees a HalfWritten moment; 5 bytes are written as
    // 2 and then 3.
    const size_t half = bytes.size() / 2;
    bool ok = WriteAll(fd, bytes.substr(0, half));
    Step(ReplaceStep::HalfWritten);
    ok = ok && WriteAll(fd, bytes.substr(half)) && ::fsync(fd) == 0;
    // close runs even after a failed write, so the descriptor is always released, and a failed
    // close also counts as failure.
    ok = ::close(fd) == 0 && ok;
    Step(ReplaceStep::Written);
    // The backup is taken after the new contents are synced but before the rename, while the old
    // file is still at path to be linked.
    if (ok && keepPrevious)
        KeepAsBackup(path);
    Step(ReplaceStep::BackupKept);
    // On any failure the temporary is removed and the file at path is left as it was.
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    Step(ReplaceStep::Renamed);
    // Errors in the folder sync are not reported; true means the rename succeeded.
    SyncFolderOf(path);
    return true;
}

void SetReplaceStepObserver(ReplaceStepObserver observer) { gStepObserver = observer; }

bool SetAside(const std::string& path) { return std::rename(path.c_str(), (path + ".bad").c_str()) == 0; }

void RemoveStaleTemporaries(const std::string& file)
{
    const size_t slash = file.rfind('/');
    const std::string folder = file.substr(0, slash + 1);
    const std::string prefix = file.substr(slash + 1) + ".";
    for (const std::string& name : ListDir(folder.empty() ? "." : folder, ".tmp")) {
        if (!name.starts_with(prefix) || name.size() < prefix.size() + 4)
            continue;
        std::string_view writer(name);
        writer.remove_prefix(prefix.size());
        writer.remove_suffix(4);
        if (writer.starts_with("bak."))
            writer.remove_prefix(4);
        const char* digits = writer.data();
        const char* digitsEnd = writer.data() + writer.size();
        pid_t pid = 0;
        auto [end, error] = std::from_chars(digits, digitsEnd, pid);
        // Signal 0 only tests whether the process exists. Only ESRCH removes the file, so an EPERM
        // from another user's live process keeps it. "save.xml.bak.4242.tmp" is removed when no
        // process 4242 exists.
        if (error == std::errc() && end == digitsEnd && digits != digitsEnd && pid > 0 && ::kill(pid, 0) != 0
            && errno == ESRCH)
            std::remove((folder + name).c_str());
    }
}

} // namespace plat
