#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The C library's, which must not be declared inside the namespace.
extern char** environ;

namespace tz4870 {

// A program started for an end-to-end test, with its standard output and
// error captured. Every wait is bounded, so a hang fails the test instead of
// stalling the run; the child is killed if the test lets go of it early.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment) {
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
        // The test decides which controller the program sees, and what it
        // names wins over what the test itself inherited.
        const auto overridden = [&extraEnvironment](const char* entry) {
            for (const auto& extra : extraEnvironment) {
                const std::size_t name = extra.find('=') + 1;
                if (std::strncmp(entry, extra.c_str(), name) == 0) return true;
            }
            return false;
        };
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::strncmp(*entry, "TZ4870_", 7) != 0 && !overridden(*entry))
                environment.emplace_back(*entry);
        }
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        std::vector<char*> env;
        for (const auto& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        outFd = out[0];
        errFd = err[0];
    }

    ~ChildProcess() {
        if (pid > 0 && !status) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (outFd >= 0) ::close(outFd);
        if (errFd >= 0) ::close(errFd);
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid > 0; }
    pid_t Pid() const { return pid; }
    void Signal(int signal) const {
        if (Started()) ::kill(pid, signal);
    }

    // The next line on standard output, or nothing if none comes in time.
    std::optional<std::string> ReadLine(std::chrono::milliseconds limit) {
        if (!Started()) return std::nullopt;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto newline = out.find('\n');
            if (newline != std::string::npos) {
                std::string line = out.substr(0, newline);
                out.erase(0, newline + 1);
                return line;
            }
            if (!Pump(deadline, true)) return std::nullopt;
        }
    }

    // The exit status once the program has ended (or -signal), or nothing.
    std::optional<int> Wait(std::chrono::milliseconds limit) {
        if (!Started()) return std::nullopt;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!status) {
            int raw = 0;
            if (::waitpid(pid, &raw, WNOHANG) == pid) {
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
                break;
            }
            // Keep the pipes drained so the program never blocks writing.
            if (!Pump(deadline, false)) {
                if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        while (Pump(std::chrono::steady_clock::now(), false)) {
        }
        return status;
    }

    std::string out;
    std::string err;

  private:
    // Reads whatever is ready; false when nothing came before the deadline.
    bool Pump(std::chrono::steady_clock::time_point deadline, bool block) {
        pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int timeout = block ? static_cast<int>(std::max<long long>(left.count(), 0)) : 0;
        if (::poll(fds, 2, timeout) <= 0) return false;
        bool got = false;
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(n));
                got = true;
            }
        }
        return got;
    }

    pid_t pid = -1;
    int outFd = -1;
    int errFd = -1;
    std::optional<int> status;
};

}  // namespace tz4870
