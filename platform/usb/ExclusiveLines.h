#pragma once

namespace tz4870 {

// The serial lines this process holds exclusively (TIOCEXCL). The flag
// belongs to the terminal, not to the descriptor: a process killed while
// holding one leaves it set for as long as anyone holds the far end (a
// simulator, a USB adapter's driver), and every later open is refused as
// busy until the device is replugged. So each line is recorded here, where a
// signal handler can clear the flags before the process dies.
//
// Claim and Release may run on any thread; ReleaseAllFromSignal only reads
// atomics and calls ioctl, so a signal handler may call it.
class ExclusiveLines {
  public:
    // Records `fd`, then sets its exclusive flag: a signal between the two
    // finds a line to clear that has no flag yet, which does no harm.
    static void Claim(int fd);
    // Clears the flag of `fd`, then forgets it; the caller closes it after.
    static void Release(int fd);
    // Clears the flag of every line still claimed.
    static void ReleaseAllFromSignal();

    // More lines than this at once are still claimed but not recorded.
    static constexpr int kMostRecorded = 64;
};

}  // namespace tz4870
