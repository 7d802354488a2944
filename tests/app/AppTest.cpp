#include <csignal>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/modalhook.h>
#include <wx/weakref.h>

#include "ViewFixture.h"
#include "app/App.h"
#include "platform/File.h"
#include "support/TempDir.h"

// Start-up removes the cache files and DICOM copies that a Vexilo which was
// killed left behind, and only those: a running process's files, files that
// a process holds locked (one whose id this process cannot see) and files
// named otherwise stay.
TEST(StartUp, RemovesTheCacheFilesOfEndedProcesses)
{
    TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    char machine[256] = {};
    ASSERT_EQ(gethostname(machine, sizeof machine - 1), 0);
    const std::string host = "-" + std::string(machine) + "-";
    const std::string dead = std::to_string(child), live = std::to_string(getpid());
    const std::string gone[] = {"~vx" + dead + host + "x1Y2z3", "~vx" + dead + host + "A4b5C6",
                                "~dcm" + dead + host + "x1Y2z3"};
    const std::string locked[] = {"~vx" + dead + host + "L0cked", "~dcm" + dead + host + "L0cked"};
    const std::string kept[] = {"~vx" + live + host + "x1Y2z3", "~vx" + dead + "-x1Y2z3", "~vxx1Y2z3",
                                "~dcm" + live + host + "x1Y2z3", "notes.txt", locked[0], locked[1]};
    for (const std::string& n : gone)
        dir.Write(n, "swap");
    for (const std::string& n : kept)
        dir.Write(n, "keep");
    std::vector<CFile> locks;
    for (const std::string& n : locked) {
        ASSERT_TRUE(locks.emplace_back().Open(dir.File(n), CFile::modeRead));
        ASSERT_EQ(flock(locks.back().GetHandle(), LOCK_SH), 0);
    }

    CScriptedPrompter prompter;
    CPrompterScope scope(&prompter);
    ASSERT_TRUE(wxGetApp().InitInstance());
    for (const std::string& n : gone)
        EXPECT_FALSE(std::filesystem::exists(dir.File(n))) << n;
    for (const std::string& n : kept)
        EXPECT_TRUE(std::filesystem::exists(dir.File(n))) << n;
    GetMainFrame()->Destroy();
    wxGetApp().ProcessIdle();
}

namespace {
// Idle passes take a signal up; true when they closed and deleted the frame.
// The fixture's frame is gone either way, so that its tear-down finds none.
bool WaitForTheFrameToGo(const wxWeakRef<CMainFrame>& alive, CMainFrame*& frame, CVexilo*& view)
{
    const bool gone = WaitUntil([&] {
        wxGetApp().ProcessIdle();
        return !alive;
    });
    if (alive)
        alive->Destroy();
    frame = nullptr;
    view = nullptr;
    wxGetApp().ProcessIdle();
    return gone;
}
} // namespace

namespace {
// Stands for what a signal did before the program set its own handler (for
// a program started plainly: end it).
volatile std::sig_atomic_t g_nBefore = 0;
extern "C" void CountBefore(int) { g_nBefore = g_nBefore + 1; }
} // namespace

// SIGTERM, SIGINT and SIGHUP close the program as File > Exit does: the
// frame closes, the volume goes and its cache files with it. The first
// signal puts back the handlers found before at once, so a second one does
// what it did before (here: counts; for a program started plainly: ends it)
// even while the program cannot take the first, as in a long computation.
TEST_F(ViewTest, ExitSignalsCloseTheProgramAsExitDoes)
{
    for (int signal : CExitSignals::kSignals) {
        SCOPED_TRACE(strsignal(signal));
        if (!frame) {
            ASSERT_TRUE(wxGetApp().InitInstance());
            frame = GetMainFrame();
            view = frame->GetView();
            ASSERT_TRUE(WaitUntil([&] { return frame->IsShownOnScreen(); }));
        }
        TempDir dir;
        Open(view_files::Volume(dir, "v.vxq", 8));
        ASSERT_EQ(dir.FilesStartingWith("~vx").size(), 4u);

        struct sigaction counting {}, before[std::size(CExitSignals::kSignals)] {}, now {};
        counting.sa_handler = CountBefore;
        for (std::size_t i = 0; i < std::size(CExitSignals::kSignals); ++i)
            sigaction(CExitSignals::kSignals[i], &counting, &before[i]);
        g_nBefore = 0;
        ASSERT_TRUE(wxGetApp().InstallExitSignals());
        int exits = 0;
        frame->Bind(wxEVT_MENU, [&](wxCommandEvent& e) {
            ++exits;
            e.Skip();
        }, ID_APP_EXIT);
        const wxWeakRef<CMainFrame> alive(frame);
        raise(signal);
        // No event has been handled since.
        for (int other : CExitSignals::kSignals) {
            sigaction(other, nullptr, &now);
            EXPECT_EQ(now.sa_handler, CountBefore) << strsignal(other);
        }
        raise(signal);
        EXPECT_EQ(g_nBefore, 1);
        // The frame closes, and is deleted with its view and the volume.
        const bool gone = WaitForTheFrameToGo(alive, frame, view);
        wxGetApp().m_exitSignals.Uninstall();
        for (std::size_t i = 0; i < std::size(CExitSignals::kSignals); ++i)
            sigaction(CExitSignals::kSignals[i], &before[i], nullptr);
        ASSERT_TRUE(gone);
        EXPECT_EQ(exits, 1);
        EXPECT_TRUE(dir.FilesStartingWith("~vx").empty());
    }
}

// A signal that comes while a modal dialog is shown (here one that is
// entered as wx enters it) waits for the dialog to close: the frame's
// deletion would take the dialog and its caller's objects with it.
TEST_F(ViewTest, ExitSignalWaitsForTheModalDialog)
{
    ASSERT_TRUE(wxGetApp().InstallExitSignals());
    wxDialog dialog(nullptr, wxID_ANY, "Modal");
    ASSERT_EQ(wxModalDialogHook::CallEnter(&dialog), wxID_NONE);
    raise(SIGTERM);
    EXPECT_TRUE(WaitUntil([&] { return wxGetApp().m_exitSignals.Pending() == SIGTERM; }));
    for (int i = 0; i < 3; ++i)
        wxGetApp().ProcessIdle();
    EXPECT_FALSE(frame->IsBeingDeleted());
    const wxWeakRef<CMainFrame> alive(frame);
    wxModalDialogHook::CallExit(&dialog);
    EXPECT_TRUE(WaitForTheFrameToGo(alive, frame, view));
    wxGetApp().m_exitSignals.Uninstall();
}
