#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "data/VolumeFixtures.h"
#include "support/TempDir.h"

extern char** environ;

namespace {
// A bound for each wait, far beyond what any step takes: a hung step fails
// the test instead of the run.
constexpr int kWaitSeconds = 60;

constexpr int kExitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A program started by the test, with the environment and working folder it
// is given; killed if the test leaves it running. It starts with the exit
// signals unblocked and at their default action, whatever the test's own
// caller left, except those `ignored` (as `nohup` or a shell leaves them).
class CChild {
public:
    CChild(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& folder,
           const std::string& input = "/dev/null", bool quiet = false, const std::vector<int>& ignored = {})
    {
        std::vector<char*> argv, envp;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            sigset_t exits;
            sigemptyset(&exits);
            for (int signal : kExitSignals) {
                struct sigaction sa {};
                sa.sa_handler = std::find(ignored.begin(), ignored.end(), signal) != ignored.end() ? SIG_IGN : SIG_DFL;
                sigaction(signal, &sa, nullptr);
                sigaddset(&exits, signal);
            }
            sigprocmask(SIG_UNBLOCK, &exits, nullptr);
            const int in = open(input.c_str(), O_RDONLY), out = open("/dev/null", O_WRONLY);
            dup2(in, 0);
            dup2(out, 1);
            if (quiet)
                dup2(out, 2);
            if (chdir(folder.c_str()) == 0)
                execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~CChild()
    {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    CChild(const CChild&) = delete;
    CChild& operator=(const CChild&) = delete;

    pid_t Pid() const { return m_pid; }
    // Waits for the child to end; its wait status, or -1 when it did not end.
    int Wait()
    {
        const int fd = int(syscall(SYS_pidfd_open, m_pid, 0));
        if (fd < 0)
            return -1;
        pollfd p{fd, POLLIN, 0};
        const bool ended = poll(&p, 1, kWaitSeconds * 1000) == 1;
        close(fd);
        int status = -1;
        if (ended && waitpid(m_pid, &status, 0) == m_pid) {
            m_exited = true;
            return status;
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    bool m_exited = false;
};

// What a command prints, and whether it succeeded.
bool Shell(const std::string& command, std::string* out = nullptr)
{
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return false;
    std::string text;
    std::array<char, 256> buf;
    for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;)
        text.append(buf.data(), n);
    if (out)
        *out = text;
    return pclose(p) == 0;
}

// The id of the first shown window whose name matches `pattern` (an extended
// regular expression), of process `pid` when given, once there is one; empty
// if none comes.
std::string WaitForWindow(const std::string& pattern, pid_t pid = 0)
{
    std::string out;
    const std::string owner = pid > 0 ? " --all --pid " + std::to_string(pid) : "";
    Shell("timeout " + std::to_string(kWaitSeconds) + " xdotool search --sync --onlyvisible" + owner + " --name '" +
              pattern + "'",
          &out);
    return out.substr(0, out.find('\n'));
}

std::vector<std::string> CacheFiles(const std::string& folder, const std::string& prefix = "~vx")
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Environment(const std::string& tmp, const std::string& home)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        const std::string name = var.substr(0, var.find('='));
        if (name != "TMPDIR" && name != "HOME")
            env.push_back(var);
    }
    // No settings or recent files of the user's; no accessibility bus.
    for (const char* v : {"GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1", "GDK_BACKEND=x11"})
        env.emplace_back(v);
    env.push_back("TMPDIR=" + tmp);
    env.push_back("HOME=" + home);
    return env;
}

// The program as a user starts it in a folder of the test's, with a temporary
// folder and a home of its own there.
struct SProgram {
    explicit SProgram(const TempDir& dir, const std::vector<int>& ignored = {})
        : tmp(MakeFolder(dir.File("tmp"))), home(MakeFolder(dir.File("home"))),
          vexilo({VEXILO_PROGRAM}, Environment(tmp, home), dir.Path(), "/dev/null", false, ignored)
    {
    }
    static std::string MakeFolder(const std::string& path)
    {
        std::filesystem::create_directory(path);
        return path;
    }

    const std::string tmp, home;
    CChild vexilo;
};

// Shows File > Open's chooser over the main window `main`; false if it does
// not come.
bool ShowFileChooser(const std::string& main)
{
    // Without a window manager the keyboard follows the pointer.
    return Shell("xdotool mousemove --window " + main + " 400 300 key alt+f o") && !WaitForWindow("^Open$").empty();
}

// Bit `signal` of a mask in /proc/PID/status.
constexpr std::uint64_t Bit(int signal) { return std::uint64_t{1} << (signal - 1); }

// The dispositions of a process as the kernel holds them: which signals it
// ignores and which it catches.
struct SDispositions {
    std::uint64_t ignored = 0, caught = 0;
};

SDispositions Dispositions(pid_t pid)
{
    SDispositions d;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigIgn:", 0) == 0)
            d.ignored = std::stoull(line.substr(7), nullptr, 16);
        else if (line.rfind("SigCgt:", 0) == 0)
            d.caught = std::stoull(line.substr(7), nullptr, 16);
    }
    return d;
}

// Watches the process's dispositions until `done` holds for them; false if
// it never does. Nothing else tells when a handler has run.
bool WaitForDispositions(pid_t pid, const std::function<bool(const SDispositions&)>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    while (!done(Dispositions(pid))) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        sched_yield();
    }
    return true;
}

std::string HowItEnded(int status)
{
    if (WIFSIGNALED(status))
        return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// A 16-cube volume saved in the test's folder as "cube.vxq", and a file
// holding its path, to paste into the file chooser.
struct CubeFile {
    explicit CubeFile(const TempDir& dir) : volume(dir.File("cube.vxq"))
    {
        auto cube = MakePatterned<CNativeVolume>(16, 16, 16, 8);
        cube->SetVoxelSize(1, 1, 1);
        EXPECT_TRUE(cube->Save(volume));
        path = dir.Write("path.txt", volume);
    }
    std::string volume, path;
};

// Opens the cube through File > Open of the program's main window, as a user
// does, and waits until it is shown.
void OpenTheCube(const std::string& main, const CubeFile& cube, const std::vector<std::string>& env,
                 const std::string& folder)
{
    ASSERT_TRUE(ShowFileChooser(main)) << "File > Open showed no chooser";
    // The path is pasted into the chooser's location field (typed, it races
    // the field's completion). The clipboard's owner ends once the paste is
    // served, so Return comes after the path.
    {
        CChild clipboard({"/usr/bin/xclip", "-quiet", "-loops", "1", "-selection", "clipboard"}, env, folder,
                         cube.path, true);
        ASSERT_TRUE(Shell("xdotool key ctrl+l ctrl+a ctrl+v"));
        const int served = clipboard.Wait();
        ASSERT_TRUE(WIFEXITED(served)) << "the path was not pasted";
    }
    ASSERT_TRUE(Shell("xdotool key Return"));
    ASSERT_FALSE(WaitForWindow("^Vexilo - \\[cube\\.vxq\\]$").empty()) << "the volume did not open";
}
} // namespace

// The program as a user starts it, with a volume open (its cache files in
// the temporary folder), ended by SIGTERM as a session's end or `kill` ends
// it: it closes as File > Exit does, and the volume's files go with it.
TEST(KilledProgram, SigtermClosesItAsExitDoesAndLeavesNoCacheFile)
{
    TempDir dir;
    const CubeFile cube(dir);

    SProgram program(dir);
    const std::string &tmp = program.tmp, &home = program.home;
    CChild& vexilo = program.vexilo;
    const std::string main = WaitForWindow("^Vexilo$");
    ASSERT_FALSE(main.empty()) << "the main window did not appear";
    ASSERT_NO_FATAL_FAILURE(OpenTheCube(main, cube, Environment(tmp, home), dir.Path()));

    const std::vector<std::string> files = CacheFiles(tmp);
    EXPECT_EQ(files.size(), 4u) << "three plane views and the swap file";
    for (const std::string& f : files)
        EXPECT_EQ(f.rfind("~vx" + std::to_string(vexilo.Pid()) + "-", 0), 0u) << f << " names its owner";

    ASSERT_EQ(kill(vexilo.Pid(), SIGTERM), 0);
    const int status = vexilo.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << HowItEnded(status);
    EXPECT_TRUE(CacheFiles(tmp).empty());
}

// A signal ignored when the program starts stays ignored: `nohup` ignores
// SIGHUP, a shell's background job SIGINT. The program lives on through it,
// and the next exit signal still closes it as File > Exit does.
TEST(KilledProgram, ASignalIgnoredAtStartStaysIgnored)
{
    const struct {
        const char* how;
        std::vector<int> ignored;
        int ending;
    } cases[] = {
        {"nohup", {SIGHUP}, SIGTERM},
        {"background job", {SIGINT}, SIGHUP},
        {"both", {SIGHUP, SIGINT}, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        TempDir dir;
        SProgram program(dir, c.ignored);
        const pid_t pid = program.vexilo.Pid();
        const std::string main = WaitForWindow("^Vexilo$");
        ASSERT_FALSE(main.empty()) << "the main window did not appear";
        for (int signal : c.ignored)
            ASSERT_EQ(kill(pid, signal), 0);
        // The chooser comes from the running event loop, so the handlers are
        // in by then.
        ASSERT_TRUE(ShowFileChooser(main)) << "the program did not live on";
        const SDispositions d = Dispositions(pid);
        for (int signal : kExitSignals) {
            const bool ignored = std::find(c.ignored.begin(), c.ignored.end(), signal) != c.ignored.end();
            EXPECT_EQ((d.ignored & Bit(signal)) != 0, ignored) << strsignal(signal);
            EXPECT_EQ((d.caught & Bit(signal)) != 0, !ignored) << strsignal(signal);
        }
        // The ending signal waits for the chooser to close.
        ASSERT_EQ(kill(pid, c.ending), 0);
        ASSERT_TRUE(Shell("xdotool key Escape"));
        const int status = program.vexilo.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << HowItEnded(status);
    }
}

// The first exit signal waits for the modal dialog to close; a second one,
// of any of the three, ends the program at once.
TEST(KilledProgram, ASecondSignalEndsItWhileAModalDialogIsShown)
{
    const struct {
        int first, second;
    } cases[] = {{SIGINT, SIGINT}, {SIGTERM, SIGHUP}, {SIGHUP, SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.first)) + ", then " + strsignal(c.second));
        TempDir dir;
        SProgram program(dir);
        const pid_t pid = program.vexilo.Pid();
        const std::string main = WaitForWindow("^Vexilo$");
        ASSERT_FALSE(main.empty()) << "the main window did not appear";
        ASSERT_TRUE(ShowFileChooser(main)) << "File > Open showed no chooser";
        ASSERT_EQ(kill(pid, c.first), 0);
        // A second signal sent before the first is taken would merge with it.
        ASSERT_TRUE(WaitForDispositions(pid, [](const SDispositions& d) {
            return std::none_of(std::begin(kExitSignals), std::end(kExitSignals),
                                [&](int signal) { return (d.caught & Bit(signal)) != 0; });
        })) << "the first signal left the handlers in place";
        ASSERT_EQ(kill(pid, c.second), 0);
        const int status = program.vexilo.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.second) << HowItEnded(status);
    }
}

// A program started in a container or sandbox that shares the temporary
// folder and the host name (here: its own PID namespace) cannot see the
// processes outside run. Its start-up leaves the cache files of a running
// program alone all the same; once that program is killed, the next start
// removes them.
TEST(KilledProgram, StartUpInAnotherPidNamespaceLeavesARunningProgramsFiles)
{
    // Root makes the namespace at once; another user needs one of its own.
    std::vector<std::string> unshare;
    for (const std::vector<std::string>& way :
         {std::vector<std::string>{"/usr/bin/unshare", "--pid", "--kill-child"},
          std::vector<std::string>{"/usr/bin/unshare", "--map-current-user", "--pid", "--kill-child"}}) {
        std::string command;
        for (const std::string& a : way)
            command += a + " ";
        if (unshare.empty() && Shell(command + "/bin/true 2>/dev/null"))
            unshare = way;
    }
    if (unshare.empty())
        GTEST_SKIP() << "unshare --pid --fork is not permitted on this machine";

    TempDir dir;
    const CubeFile cube(dir);
    SProgram program(dir);
    const std::string& tmp = program.tmp;
    CChild& running = program.vexilo;
    const std::vector<std::string> env = Environment(tmp, program.home);

    const std::string main = WaitForWindow("^Vexilo$", running.Pid());
    ASSERT_FALSE(main.empty()) << "the main window did not appear";
    ASSERT_NO_FATAL_FAILURE(OpenTheCube(main, cube, env, dir.Path()));
    const std::vector<std::string> files = CacheFiles(tmp);
    ASSERT_EQ(files.size(), 4u);

    // Its window shows once start-up, and so the sweep, is over.
    unshare.push_back(VEXILO_PROGRAM);
    CChild contained(unshare, env, dir.Path());
    ASSERT_FALSE(WaitForWindow("^Vexilo$").empty()) << "the contained program's window did not appear";
    EXPECT_EQ(CacheFiles(tmp), files) << "the running program's files stay";

    ASSERT_EQ(kill(running.Pid(), SIGKILL), 0);
    ASSERT_TRUE(WIFSIGNALED(running.Wait()));
    EXPECT_EQ(CacheFiles(tmp), files) << "a killed program leaves its files";
    CChild next({VEXILO_PROGRAM}, env, dir.Path());
    ASSERT_FALSE(WaitForWindow("^Vexilo$", next.Pid()).empty()) << "the next program's window did not appear";
    EXPECT_TRUE(CacheFiles(tmp).empty()) << "the next start removes them";
}
