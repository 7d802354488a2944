#include "app/ExitSignals.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>
#include <wx/modalhook.h>

namespace {
constexpr std::size_t kCount = std::size(CExitSignals::kSignals);

// The pipe's write end, for the handler; -1 while none is installed.
volatile std::sig_atomic_t g_writeEnd = -1;
// What each signal did before Install, and whether the handler replaced it:
// a signal the program was started with ignored is left alone.
struct sigaction g_previous[kCount] = {};
volatile std::sig_atomic_t g_taken[kCount] = {};
// Signals that reached the handler since Install.
std::atomic<int> g_nCaught{0};
static_assert(std::atomic<int>::is_always_lock_free, "used in a signal handler");

void PutBackPrevious()
{
    for (std::size_t i = 0; i < kCount; ++i)
        if (g_taken[i])
            ::sigaction(CExitSignals::kSignals[i], &g_previous[i], nullptr);
}

extern "C" void OnSignal(int signal)
{
    const int saved = errno;
    // The first signal asks for an orderly close, which may have to wait (a
    // modal dialog, a long computation); from here on a further one does
    // what it did before, ending the program at once.
    PutBackPrevious();
    if (g_nCaught.fetch_add(1) > 0) {
        // One that reached the handler all the same: it came while the
        // handlers were going in, or on another thread at the same time.
        ::raise(signal);
    } else if (g_writeEnd >= 0) {
        // Non-blocking: with the pipe full, a signal is already waiting.
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t n = ::write(g_writeEnd, &byte, 1);
    }
    errno = saved;
}
} // namespace

class CExitSignals::CReader : public wxEventLoopSourceHandler {
public:
    explicit CReader(CExitSignals& owner) : m_owner(owner) {}
    void OnReadWaiting() override { m_owner.Drain(); }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override {}

private:
    CExitSignals& m_owner;
};

// Counts the modal dialogs being shown (message boxes and file choosers
// included); a signal waits until there are none.
class CExitSignals::CModalCount : public wxModalDialogHook {
public:
    int m_nShown = 0;

protected:
    int Enter(wxDialog*) override
    {
        ++m_nShown;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        if (m_nShown > 0 && --m_nShown == 0 && wxTheApp)
            wxTheApp->WakeUpIdle();
    }
};

CExitSignals::CExitSignals() = default;

CExitSignals::~CExitSignals() { Uninstall(); }

bool CExitSignals::Install()
{
    if (Installed() || g_writeEnd >= 0)
        return false;
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_pipe[0] = m_pipe[1] = -1;
        return false;
    }
    m_reader = std::make_unique<CReader>(*this);
    m_source.reset(wxEventLoopBase::AddSourceForFD(m_pipe[0], m_reader.get(), wxEVENT_SOURCE_INPUT));
    if (!m_source) {
        Uninstall();
        return false;
    }
    // All that the handler reads is in place before the first handler goes
    // in: a signal may come at any point from there on. While one runs, the
    // others wait for it to put the previous handlers back.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    for (int signal : kSignals)
        sigaddset(&sa.sa_mask, signal);
    sa.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kCount; ++i) {
        g_taken[i] = false;
        if (::sigaction(kSignals[i], nullptr, &g_previous[i]) != 0) {
            Uninstall();
            return false;
        }
    }
    g_nCaught = 0;
    g_writeEnd = m_pipe[1];
    for (std::size_t i = 0; i < kCount; ++i) {
        // Started ignored (`nohup`, a shell's background job): the user meant
        // the program not to end by it.
        if (g_previous[i].sa_handler == SIG_IGN)
            continue;
        g_taken[i] = true;
        if (::sigaction(kSignals[i], &sa, nullptr) != 0) {
            g_taken[i] = false;
            Uninstall();
            return false;
        }
    }
    m_modal = std::make_unique<CModalCount>();
    m_modal->Register();
    return true;
}

int CExitSignals::Take()
{
    if (m_nPending == 0 || (m_modal && m_modal->m_nShown > 0))
        return 0;
    if (const wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop && loop->IsYielding())
        return 0;
    const int signal = m_nPending;
    m_nPending = 0;
    return signal;
}

void CExitSignals::RestoreHandlers()
{
    if (g_writeEnd >= 0 && g_writeEnd == m_pipe[1]) {
        PutBackPrevious();
        g_writeEnd = -1;
    }
}

void CExitSignals::Uninstall()
{
    RestoreHandlers();
    m_modal.reset();
    m_source.reset();
    m_reader.reset();
    for (int& fd : m_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    m_nPending = 0;
}

void CExitSignals::Drain()
{
    unsigned char bytes[16];
    for (ssize_t n; (n = ::read(m_pipe[0], bytes, sizeof bytes)) > 0;)
        m_nPending = bytes[n - 1];
    if (m_nPending != 0 && wxTheApp)
        wxTheApp->WakeUpIdle();
}
