// A private X server for tests that open a real window, and a child process to open it in.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace testsupport {

// Starts `Xvfb -screen 0 1280x1024x24` on a free display number, which the server picks and
// tells through -displayfd (so tests running side by side never race for one), and stops it
// when it goes. installed() is false when there is no Xvfb to start; available() when it did not
// come up either.
class XvfbServer {
public:
    XvfbServer() {
        const std::string binary = Find("Xvfb");
        if (binary.empty()) {
            why_ = "Xvfb is not installed";
            return;
        }
        installed_ = true;
        int fds[2];
        if (pipe(fds) != 0) {
            why_ = "pipe failed";
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {binary.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                              "1280x1024x24", "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", 0, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", 0, 0);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, binary.c_str(), &quiet, nullptr,
                                   const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&quiet);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            why_ = "Xvfb could not be started";
            return;
        }
        // The display number and a newline once it accepts clients; nothing if it fails.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10'000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            why_ = "Xvfb did not come up";
            return;
        }
        pid_ = pid;
        display_ = ":" + number;
    }
    ~XvfbServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool installed() const { return installed_; }
    bool available() const { return pid_ > 0; }
    const std::string& display() const { return display_; }
    const std::string& why() const { return why_; }

private:
    static std::string Find(const std::string& name) {
        const char* path = std::getenv("PATH");
        std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
        std::string dir;
        while (std::getline(dirs, dir, ':')) {
            const std::filesystem::path p = std::filesystem::path(dir) / name;
            if (access(p.c_str(), X_OK) == 0) return p.string();
        }
        return {};
    }

    bool installed_ = false;
    pid_t pid_ = -1;
    std::string display_;
    std::string why_;
};

struct ChildOutcome {
    bool finished = false;  // false: killed after the time limit
    int status = -1;        // the child's exit status
    std::string report;     // what the body returned: empty when all was well
};

// Runs `body` in a forked child and waits up to `seconds`. The child leaves with _exit, so the
// libraries a window loads (X11, GL) never reach the leak checker's report.
inline ChildOutcome RunInChild(const std::function<std::string()>& body, int seconds) {
    int pipeFd[2];
    ChildOutcome out;
    if (pipe(pipeFd) != 0) {
        out.report = "pipe failed";
        return out;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFd[0]);
        std::string report;
        try {
            report = body();
        } catch (const std::exception& e) {
            report = std::string("threw: ") + e.what();
        }
        const char* p = report.data();
        std::size_t left = report.size();
        while (left > 0) {
            const ssize_t n = write(pipeFd[1], p, left);
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        _exit(report.empty() ? 0 : 1);
    }
    close(pipeFd[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (true) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            out.finished = true;
            out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    char buf[512];
    ssize_t n;
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0)
        out.report.append(buf, static_cast<std::size_t>(n));
    close(pipeFd[0]);
    return out;
}

}  // namespace testsupport
