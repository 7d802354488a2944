/*
 * Exercises the platform file layer: CFile opening, reading, writing and failure causes, the CRLF
 * text writer and reader, temporary-file naming and the sweep of orphaned ones, CSafeSave's
 * replace-on-commit, and the wildcard, sorted-listing and name-case lookups of the file finder.
 * Each test works in its own TempDir, which the temporary-file tests show GetTempFolder pointing
 * at, so created names land there and can be counted. FaultInjection sets a byte budget on writes,
 * and each test that arms it disarms it afterwards.
 */
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/FaultInjection.h"
#include "platform/File.h"
#include "platform/FileFinder.h"
#include "platform/TempFile.h"
#include "platform/TextFile.h"
#include "support/FileOwnership.h"
#include "support/TempDir.h"

TEST(CFile, CreateWriteReadSeekAndLength)
{
    TempDir dir;
    CFile f;
    // The same CFile is written, closed, then reopened read-only, so the length check sees all six
    // bytes.
    ASSERT_TRUE(f.Open(dir.File("a.bin"), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
    f.Write("abcdef", 6);
    f.Close();

    ASSERT_TRUE(f.Open(dir.File("a.bin"), CFile::modeRead));
    EXPECT_EQ(f.GetLength(), 6u);
    char buf[8] = {};
    // Seeking to 2 leaves 4 of the 6 bytes; asking for 8 returns 4, and the zeroed buffer keeps
    // "cdef" terminated.
    f.Seek(2, CFile::begin);
    EXPECT_EQ(f.Read(buf, 8), 4u) << "a read past the end is short, not an error";
    EXPECT_STREQ(buf, "cdef");
}

TEST(CFile, OpenFailsWithCauseForMissingFileAndDirectory)
{
    TempDir dir;
    CFile f;
    CFileException::Cause cause = CFileException::none;
    EXPECT_FALSE(f.Open(dir.File("missing"), CFile::modeRead, &cause));
    EXPECT_EQ(cause, CFileException::fileNotFound);
    // A directory also fails to open for reading; its cause is not checked.
    EXPECT_FALSE(f.Open(dir.Path(), CFile::modeRead));
}

TEST(CFile, CreateTruncatesUnlessNoTruncate)
{
    TempDir dir;
    std::string p = dir.Write("t.bin", "0123456789");
    {
        CFile f;
        // modeNoTruncate with modeCreate keeps the existing 10 bytes, while modeCreate alone at
        // the next open cuts the file to 0. Each CFile sits in its own block, so its destructor
        // closes it before the next open.
        ASSERT_TRUE(f.Open(p, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
        EXPECT_EQ(f.GetLength(), 10u);
    }
    {
        CFile f;
        ASSERT_TRUE(f.Open(p, CFile::modeCreate | CFile::modeWrite));
        EXPECT_EQ(f.GetLength(), 0u);
    }
}

TEST(CFile, WriteBeyondInjectedBudgetThrowsDiskFull)
{
    TempDir dir;
    CFile f;
    ASSERT_TRUE(f.Open(dir.File("w.bin"), CFile::modeCreate | CFile::modeWrite));
    // A budget of 4 lets exactly "abcd" through; the fifth byte goes over it, and Write throws
    // diskFull instead of returning a short count.
    FaultInjection::ArmWriteBudget(4);
    f.Write("abcd", 4);
    try {
        f.Write("e", 1);
        FAIL() << "expected an exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
    }
    FaultInjection::Disarm();
}

TEST(TextFiles, WriterEndsLinesWithCrLfAndReaderStripsCr)
{
    TempDir dir;
    CTextWriter w;
    ASSERT_TRUE(w.Open(dir.File("t.txt")));
    w.WriteString("OFF\n");
    // "%.8f" of 0.5 prints 0.50000000, and each "\n" reaches the file as "\r\n".
    w.WriteFormat("%d %.8f\n", 3, 0.5);
    ASSERT_TRUE(w.Close());
    EXPECT_EQ(TempDir::Read(dir.File("t.txt")), "OFF\r\n3 0.50000000\r\n");

    CLineReader r;
    ASSERT_TRUE(r.Open(dir.File("t.txt")));
    std::string line;
    std::vector<std::string> lines;
    // ReadString returns false at the end, and each line comes back without its CR or LF.
    while (r.ReadString(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"OFF", "3 0.50000000"}));
}

TEST(TextFiles, WriterReportsFailedWrite)
{
    TempDir dir;
    CTextWriter w;
    ASSERT_TRUE(w.Open(dir.File("t.txt")));
    // A budget of 2 is smaller than the 9-byte string, and the failure is seen through Close's
    // result.
    FaultInjection::ArmWriteBudget(2);
    w.WriteString("too long\n");
    FaultInjection::Disarm();
    EXPECT_FALSE(w.Close());
}

TEST(TempFiles, UniqueNamesWithPrefixInTempFolder)
{
    TempDir dir;
    EXPECT_EQ(GetTempFolder(), dir.Path());
    std::string a = CreateTempFileName("~vx");
    std::string b = CreateTempFileName("~vx");
    EXPECT_NE(a, b);
    EXPECT_EQ(dir.FilesStartingWith("~vx").size(), 2u);
    // A folder that does not exist yields an empty name instead of a path.
    EXPECT_EQ(CreateTempFileName("~vx", dir.File("no-such-folder")), "");
}

// A process that was killed leaves its temporary files behind; the next one
// removes those that no process holds a lock on and whose owner does not
// run, and nothing else.
TEST(TempFiles, OrphansOfEndedProcessesAreRemoved)
{
    TempDir dir;
    CFile ownLock;
    // ownLock stays open on the new file, which is what keeps it locked.
    const std::string own = CreateOwnedTempFile("~vx", ownLock);
    ASSERT_TRUE(ownLock.IsOpen());
    EXPECT_TRUE(HeldLocked(own)) << "locked from its creation on";
    const std::string name = std::filesystem::path(own).filename().string();
    const std::string pid = std::to_string(getpid());
    ASSERT_EQ(name.rfind("~vx" + pid + "-", 0), 0u) << name;
    // After "~vx", the pid and "-" there must be room for a host name and the 7-character
    // "-XXXXXX" tail.
    ASSERT_GT(name.size(), 3 + pid.size() + 1 + 7);
    // "~vx<pid>-<host>-XXXXXX": the same process id on another machine is
    // another process.
    const std::string host = name.substr(3 + pid.size() + 1, name.size() - (3 + pid.size() + 1) - 7);
    char machine[256] = {};
    // Passing one byte less than the buffer keeps its zeroed last byte as a terminator even if the
    // name is cut short.
    ASSERT_EQ(gethostname(machine, sizeof machine - 1), 0);
    EXPECT_EQ(host, machine);
    ASSERT_EQ(name[name.size() - 7], '-');
    // other is a host name that surely differs from this machine's.
    const std::string other = host == "elsewhere" ? "elsewhere2" : "elsewhere";

    // A process that has ended: a child reaped before the files are made.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    // The child exits at once and is reaped here, so its pid names a process that no longer runs.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child);
    const std::string parent = std::to_string(getppid()); // a live process of another program

    struct Case {
        std::string name;
        bool removed;
        bool locked = false; // held by an open descriptor, as an owner that
                             // this process cannot see run holds its files
    };
    const std::string h = "-" + host + "-";
    const Case cases[] = {
        {"~vx" + dead + h + "aB3dE9", true},
        {"~vx" + dead + h + "ZZZZZZ", true},
        {"~vx" + pid + h + "Qw3rty", false},    // this process
        {"~vx" + parent + h + "Qw3rty", false}, // a running one, locked or not
        {"~vx" + dead + h + "L0cked", false, true},
        {"~vx" + dead + "-" + other + "-aB3dE9", false}, // another machine's
        {"~vx" + dead + "-aB3dE9", false},      // no machine named
        {"~vx" + dead + h + "aB3dE", false},    // not as mkstemp names: foreign
        {"~vx" + dead + h + "aB3dE99", false},
        {"~vx" + dead + h + "aB.dE9", false},
        {"~vx" + dead + host + "-aB3dE9", false},
        {"~vx0" + dead + h + "aB3dE9", false},
        {"~vx-" + dead + h + "aB3dE9", false},
        {"~vxaB3dE9", false},       // made without an owner
        {"~vx99999999999999999999" + h + "aB3dE9", false},
        {"~dcm" + dead + h + "aB3dE9", false}, // another prefix
        {"x~vx" + dead + h + "aB3dE9", false},
    };
    // The descriptors stay open in locks until the test ends, so their shared flock holds through
    // the sweep.
    std::vector<CFile> locks;
    for (const Case& c : cases) {
        dir.Write(c.name, "data");
        if (c.locked) {
            ASSERT_TRUE(locks.emplace_back().Open(dir.File(c.name), CFile::modeRead));
            ASSERT_EQ(flock(locks.back().GetHandle(), LOCK_SH), 0);
        }
    }
    // A folder and a link named like orphans are not files to remove.
    std::filesystem::create_directory(dir.File("~vx" + dead + h + "Folder"));
    // A symlink named like an orphan of the dead pid, pointing at this process's file from
    // cases[2].
    std::filesystem::create_symlink(dir.File(cases[2].name), dir.File("~vx" + dead + h + "Linked"));

    // Only the first two cases are removed: a dead pid, this host, and a six-character
    // alphanumeric tail, with no lock held.
    EXPECT_EQ(RemoveOrphanedTempFiles("~vx"), 2);
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(dir.File(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::exists(own));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("~vx" + dead + h + "Folder")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("~vx" + dead + h + "Linked")));
    // A missing folder removes nothing and returns 0.
    EXPECT_EQ(RemoveOrphanedTempFiles("~vx", dir.File("no-such-folder")), 0);
}

// A sweep from another PID namespace (a container or sandbox that shares the
// temporary folder and the host name) sees no owner run: the lock keeps a
// live owner's files, while a killed owner's go.
TEST(TempFiles, SweepFromAnotherPidNamespaceKeepsTheFilesOfALiveOwner)
{
    TempDir dir;
    CFile locks[2];
    const std::string live[] = {CreateOwnedTempFile("~vx", locks[0]), CreateOwnedTempFile("~vx", locks[1])};
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    // The child makes two owned files and kills itself with SIGKILL, so it cleans nothing up; its
    // locks end with its descriptors.
    if (killed == 0) {
        CFile mine[2];
        CreateOwnedTempFile("~vx", mine[0]);
        CreateOwnedTempFile("~vx", mine[1]);
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    // WIFSIGNALED confirms that the child died by the signal and did not exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    const auto left = [&] { return dir.FilesStartingWith("~vx" + std::to_string(killed) + "-"); };
    ASSERT_EQ(left().size(), 2u);

    std::string why;
    // Inside a new PID namespace no pid matches a running owner, so only the locks tell the live
    // files from the dead. An empty result means the namespace could not be made, and why says so.
    const auto removed = RunInNewPidNamespace([] { return RemoveOrphanedTempFiles("~vx"); }, why);
    if (!removed)
        GTEST_SKIP() << why;
    // The two removed files are the killed child's; both of this process's survive because they
    // are locked.
    EXPECT_EQ(*removed, 2);
    for (const std::string& f : live)
        EXPECT_TRUE(std::filesystem::exists(f)) << f;
    EXPECT_TRUE(left().empty());
}

TEST(SafeSave, CommitReplacesTargetAndAbandonLeavesItUntouched)
{
    TempDir dir;
    std::string target = dir.Write("model.vxq", "old");
    {
        CSafeSave save(target);
        ASSERT_FALSE(save.TempPath().empty());
        CFile f;
        ASSERT_TRUE(f.Open(save.TempPath(), CFile::modeCreate | CFile::modeWrite));
        f.Write("half", 4);
        // no commit: as when a write failed
    }
    EXPECT_EQ(TempDir::Read(target), "old");
    // CSafeSave's temporary name starts with "."; destruction without Commit removed it and left
    // the target alone.
    EXPECT_EQ(dir.FilesStartingWith(".").size(), 0u) << "temporary file removed";
    {
        CSafeSave save(target);
        CFile f;
        ASSERT_TRUE(f.Open(save.TempPath(), CFile::modeCreate | CFile::modeWrite));
        f.Write("new", 3);
        // The file is closed before Commit, so all its bytes are written before the target is
        // replaced.
        f.Close();
        EXPECT_TRUE(save.Commit());
    }
    EXPECT_EQ(TempDir::Read(target), "new");
}

TEST(FileFinder, WildcardTable)
{
    // The rows show matching that ignores case, "*.*" matching a name without a dot, and "?"
    // standing for exactly one character.
    struct Row {
        const char* name;
        const char* pattern;
        bool match;
    } rows[] = {
        {"slice001.raw", "*.*", true},   {"noext", "*.*", true},        {"a.dcm", "*.dcm", true},
        {"A.DCM", "*.dcm", true},        {"a.dcmx", "*.dcm", false},    {"img1", "img?", true},
        {"img12", "img?", false},        {"noext", "noext.*", true},    {"x.tar.gz", "*.gz", true},
        {"abc", "a*c", true},            {"abd", "a*c", false},         {"", "*", true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MatchesWildcard(r.name, r.pattern), r.match) << r.name << " ~ " << r.pattern;
}

TEST(FileFinder, ResultsAreSortedByName)
{
    TempDir dir;
    // Written out of order, with one non-matching .txt, so the result shows both the filter and
    // the sort.
    for (const char* n : {"c.raw", "a.raw", "b.txt", "b.raw"})
        dir.Write(n, "x");
    std::vector<std::string> names;
    for (const auto& f : FindFiles(dir.Path(), "*.raw"))
        names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.raw", "b.raw", "c.raw"}));
    // A folder that does not exist gives an empty list.
    EXPECT_EQ(FindFiles(dir.File("none")).size(), 0u);
}

// Names found as Windows finds them: the literal name first, then one that
// differs only in ASCII case, the first in byte order when several do.
TEST(FileFinder, ResolveNameCase)
{
    struct Case {
        std::vector<const char*> present;
        const char* asked;
        const char* found; // nullptr: the name as asked
        const char* why;
    };
    const Case cases[] = {
        {{"scan.end", "SCAN.END"}, "scan.end", "scan.end", "the literal name wins"},
        {{"SCAN.END"}, "SCAN.end", "SCAN.END", "another case"},
        {{"scan.END", "Scan.End", "SCAN.END"}, "scan.end", "SCAN.END", "several: the first in byte order"},
        {{"SCAN.ENDX", "SCAN.EN", "SCAN.\xc9ND"}, "scan.end", nullptr, "none"},
        {{"\xc9t\xc9.mar"}, "\xe9t\xe9.mar", nullptr, "only ASCII letters fold"},
        {{}, "scan.end", nullptr, "empty folder"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case keeps one case's names out of the next.
        TempDir dir;
        for (const char* n : c.present)
            dir.Write(n, "x");
        // A nullptr in found means the path comes back exactly as asked.
        EXPECT_EQ(ResolveNameCase(dir.File(c.asked)), dir.File(c.found ? c.found : c.asked)) << c.why;
    }
    // A missing folder, or an empty path, is returned unchanged.
    EXPECT_EQ(ResolveNameCase("/no/such/folder/SCAN.END"), "/no/such/folder/SCAN.END");
    EXPECT_EQ(ResolveNameCase(""), "");
}
