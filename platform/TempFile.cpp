#include "platform/TempFile.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/File.h"

std::string GetTempFolder()
{
    std::error_code ec;
    auto p = std::filesystem::temp_directory_path(ec);
    return ec ? std::string("/tmp") : p.string();
}

std::string CreateTempFileName(const std::string& prefix, const std::string& folder)
{
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '/')
        pattern += '/';
    pattern += prefix + "XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return std::string(buf.data());
}

namespace {
// A process id names a process on one machine only, and a temporary folder
// may be shared between machines.
std::string HostName()
{
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || buf[0] == '\0')
        return "localhost";
    std::string host(buf);
    for (char& c : host)
        if (c == '/')
            c = '_';
    return host;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
} // namespace

bool LockOwnedTempFile(CFile& file)
{
    // Never waits: an exclusive lock is held only by a sweep that is about
    // to remove the file.
    return file.IsOpen() && ::flock(file.GetHandle(), LOCK_SH | LOCK_NB) == 0;
}

std::string CreateOwnedTempFile(const std::string& prefix, CFile& file, const std::string& folder)
{
    const std::string owned = prefix + std::to_string(::getpid()) + "-" + HostName() + "-";
    // A sweep in a process that cannot see ours may find the file between
    // its creation and its lock, and remove it; another name is then made.
    for (int attempt = 0; attempt < 16; ++attempt) {
        file.Close();
        const std::string path = CreateTempFileName(owned, folder);
        if (path.empty())
            return {};
        struct stat made {}, held {};
        CFileException::Cause cause = CFileException::none;
        if (::lstat(path.c_str(), &made) != 0 ||
            !file.Open(path, CFile::modeReadWrite | CFile::typeBinary, &cause)) {
            if (cause == CFileException::none || cause == CFileException::fileNotFound)
                continue;
            CFile::Remove(path);
            return {};
        }
        if (!LockOwnedTempFile(file)) {
            if (errno == EWOULDBLOCK)
                continue;
            CFile::Remove(path);
            break;
        }
        if (::fstat(file.GetHandle(), &held) == 0 && held.st_nlink > 0 && SameFile(made, held))
            return path;
    }
    file.Close();
    return {};
}

namespace {
// The owner's process id of a name "<prefix><pid>-<host>-XXXXXX" (six
// letters or digits, as mkstemp makes them) made on this host, or 0 for any
// other name.
pid_t OwnerOf(const std::string& name, const std::string& prefix, const std::string& host)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const char* first = name.data() + prefix.size();
    const char* end = name.data() + name.size();
    pid_t pid = 0;
    auto [dash, ec] = std::from_chars(first, end, pid);
    if (ec != std::errc() || dash == first || *first == '0' || pid <= 0 || *dash != '-')
        return 0;
    const std::string_view rest(dash + 1, std::size_t(end - dash - 1));
    if (rest.size() != host.size() + 7 || rest.substr(0, host.size()) != host || rest[host.size()] != '-')
        return 0;
    for (char c : rest.substr(host.size() + 1))
        if (!(('0' <= c && c <= '9') || ('A' <= c && c <= 'Z') || ('a' <= c && c <= 'z')))
            return 0;
    return pid;
}

bool Running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes the file unless a process holds a lock on it. The exclusive lock is
// kept until the name is gone, so that no owner can lock the file meanwhile
// and the name still names the file that was found unlocked.
bool RemoveUnlocked(const char* path, const struct stat& found)
{
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat held {}, now {};
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && held.st_nlink > 0 &&
                         SameFile(held, found) && ::lstat(path, &now) == 0 && SameFile(now, held) &&
                         ::unlink(path) == 0;
    ::close(fd);
    return removed;
}
} // namespace

int RemoveOrphanedTempFiles(const std::string& prefix, const std::string& folder)
{
    int removed = 0;
    const std::string host = HostName();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t pid = OwnerOf(it->path().filename().string(), prefix, host);
        if (pid == 0)
            continue;
        // Only plain files of this user: a link or another user's file in a
        // shared folder is not ours to remove.
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // The lock decides. A process id that runs here is a second opinion:
        // it keeps the files of builds that took no lock while their owner
        // runs, and a file made here whose owner has not locked it yet.
        if (!Running(pid) && RemoveUnlocked(it->path().c_str(), st))
            ++removed;
    }
    return removed;
}

CSafeSave::CSafeSave(std::string target) : m_strTarget(std::move(target))
{
    // Through a link, the linked file is the one a plain overwrite changes.
    std::error_code ec;
    if (std::filesystem::is_symlink(m_strTarget, ec)) {
        auto real = std::filesystem::weakly_canonical(m_strTarget, ec);
        if (!ec)
            m_strTarget = real.string();
    }
    std::filesystem::path t(m_strTarget);
    std::string folder = t.has_parent_path() ? t.parent_path().string() : std::string(".");
    m_strTemp = CreateTempFileName("." + t.filename().string() + ".", folder);
    // A target name near the file system's limit leaves no room for the
    // suffix; a short name still lets the save go ahead.
    if (m_strTemp.empty())
        m_strTemp = CreateTempFileName(".vx-save.", folder);
    if (!m_strTemp.empty()) {
        // mkstemp makes the file 0600; give it the mode the old file had, or
        // the one a plain create would.
        struct stat old {};
        if (::stat(m_strTarget.c_str(), &old) == 0) {
            ::chmod(m_strTemp.c_str(), old.st_mode & 0777);
        } else {
            mode_t mask = ::umask(0);
            ::umask(mask);
            ::chmod(m_strTemp.c_str(), 0666 & ~mask);
        }
    }
}

CSafeSave::~CSafeSave()
{
    if (!m_bDone && !m_strTemp.empty())
        CFile::Remove(m_strTemp);
}

bool CSafeSave::Commit()
{
    if (m_strTemp.empty() || m_bDone)
        return false;
    m_bDone = true;
    if (CFile::Rename(m_strTemp, m_strTarget))
        return true;
    CFile::Remove(m_strTemp);
    return false;
}
