/*
 * Turns SIGINT and SIGTERM into an ordinary callback by way of a socket pair shared by the whole
 * process. The handler writes to end 0, a QSocketNotifier watches end 1, and OnReadable empties it
 * and calls onQuit. The pair must exist before the handlers are installed, so the constructor
 * makes it first.
 */
#include "app/QuitSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <utility>

namespace tz4870 {

namespace {

// One pair for the process: a signal handler can reach nothing else.
int signalSockets[2] = {-1, -1};

extern "C" void OnQuitSignal(int) {
    // write may change errno, and the interrupted code may be about to read it, so the old value
    // is put back.
    const int saved = errno;
    const char byte = 1;
    // The socket does not block: when its buffer is full the byte is dropped, which loses nothing,
    // since unread bytes already wake the notifier.
    [[maybe_unused]] const ssize_t written = write(signalSockets[0], &byte, 1);
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit, QObject* parent)
    : QObject(parent), onQuit(std::move(onQuit)) {
    // The pair outlives the object, so a later instance reuses it. If it cannot be made, no
    // handler is installed and the signals keep the action they had.
    if (signalSockets[0] < 0 &&
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0)
        return;
    notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });

    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void QuitSignals::OnReadable() {
    char bytes[16];
    // The notifier fires again while data remains, so the socket is drained until read finds
    // nothing. Several signals that arrive before this runs thus give one callback.
    while (read(signalSockets[1], bytes, sizeof bytes) > 0) {
    }
    if (onQuit) onQuit();
}

}  // namespace tz4870
