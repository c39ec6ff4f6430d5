/*
 * Carries a signal out of its handler into the event loop through a pipe whose write end sits in a
 * file-wide variable. The pipe and notifier are ready before the handlers go in, and the former
 * handlers return before that variable is cleared.
 */
#include "app/qt/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <system_error>

namespace orvane {
namespace {

// Read by the handler, which may run on any thread at any moment.
volatile std::sig_atomic_t signalPipe = -1;

void noteSignal(int)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a quit that has not been read.
    [[maybe_unused]] const auto written = ::write(signalPipe, &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> quit)
    : quit(std::move(quit))
{
    int ends[2];
    // Non-blocking, so a full pipe cannot stall the handler and the draining read ends once the
    // pipe is empty.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
    signalPipe = writeEnd.get();
    notifier = std::make_unique<QSocketNotifier>(readEnd.get(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { delivered(); });

    struct sigaction handler
    {
    };
    handler.sa_handler = noteSignal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        Former kept {signal, {}};
        sigaction(signal, nullptr, &kept.action);
        if (kept.action.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal, &handler, nullptr);
        former.push_back(kept);
    }
}

QuitSignals::~QuitSignals()
{
    for (const Former& kept : former) {
        sigaction(kept.signal, &kept.action, nullptr);
    }
    signalPipe = -1;
}

void QuitSignals::delivered()
{
    char bytes[64];
    // Signals that arrive together become one quit: three waiting bytes go in the first read, and
    // the next returns -1.
    while (::read(readEnd.get(), bytes, sizeof bytes) > 0) { }
    quit();
}

} // namespace orvane
