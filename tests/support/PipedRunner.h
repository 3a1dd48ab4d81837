// The shipped runner as a child process reading its script from a pipe: it waits for more after
// the last line instead of ending (which would save in order), so a test can kill it mid-game.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace testsupport {

class PipedRunner {
public:
    // `--headless --assets ASSETS --data-dir DATA`, then `extra`; standard error is dropped.
    PipedRunner(const std::filesystem::path& data, const std::string& assets,
                const std::vector<std::string>& extra = {}) {
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0) return;
        if (::pipe2(fromChild, O_CLOEXEC) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {PLUGBOARD_BINARY, "--headless", "--assets",
                                         assets,           "--data-dir", data.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, PLUGBOARD_BINARY, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
    }
    ~PipedRunner() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (in_ >= 0) ::close(in_);
        if (out_ >= 0) ::close(out_);
    }
    PipedRunner(const PipedRunner&) = delete;
    PipedRunner& operator=(const PipedRunner&) = delete;

    pid_t pid() const { return pid_; }
    bool Send(const std::string& text) const {
        return ::write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // The next line it prints; empty when it ends or stays silent for 60 s.
    std::string Line() const {
        std::string line;
        char c = 0;
        while (true) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 60'000) <= 0 || ::read(out_, &c, 1) != 1) return "";
            if (c == '\n') return line;
            line += c;
        }
    }
    // The next line as a dump; a discarded value when there is none.
    nlohmann::json Dump() const {
        const std::string line = Line();
        if (line.empty()) return nlohmann::json(nlohmann::json::value_t::discarded);
        return nlohmann::json::parse(line, nullptr, false);
    }
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
};

}  // namespace testsupport
