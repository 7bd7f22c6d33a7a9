#pragma once
// The ebrin executable run in a process of its own, headless, with its log
// in a file: a run that crashes, hangs or is killed does not take the test
// binary with it.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/RunEbrin.h"

extern char** environ;

namespace ebrin::app::testing {

// How the process is started: headless, or in a window under a program
// that gives it a display (xvfb-run).
struct Launch {
    bool headless = true;
    std::vector<std::string> prefix;  // run through this command, looked up in PATH
};

// One ebrin process with its log in a file.
class Ebrin {
public:
    // An empty script runs the reader without one (it reads until stopped).
    Ebrin(const std::string& script, const std::string& dataDir, const std::string& logPath,
          std::vector<std::string> extra = {}, const Launch& launch = {})
        : log_(logPath) {
        std::vector<std::string> args = launch.prefix;
        args.push_back(EBRIN_BINARY);
        if (launch.headless) args.push_back("--headless");
        for (const char* a : {"--scene", "novel", "--data-dir"}) args.push_back(a);
        args.push_back(dataDir);
        if (!script.empty()) {
            args.push_back("--script");
            args.push_back(script);
        }
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 2, 1);
        spawned_ = posix_spawnp(&pid_, argv[0], &files, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&files);
    }
    ~Ebrin() {
        if (running()) {
            kill(pid_, SIGKILL);
            exitStatus();
        }
    }

    bool spawned() const { return spawned_; }
    bool running() const { return spawned_ && !reaped_; }

    // Waits for the process to end; its exit status, or -1 when a signal ended it.
    int exitStatus() {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Waits until the log holds `text`, or the process ends, or the deadline passes.
    bool waitForLog(const std::string& text, std::chrono::seconds deadline = std::chrono::seconds(300)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            if (log().find(text) != std::string::npos) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return log().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The exit status as exitStatus() gives it; a run still going at the
    // deadline is killed and gives kTimedOut.
    static constexpr int kTimedOut = -2;
    int exitStatusWithin(std::chrono::seconds deadline) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid_, SIGKILL);
        exitStatus();
        return kTimedOut;
    }

    void killHard() {
        kill(pid_, SIGKILL);
        EXPECT_EQ(exitStatus(), -1);
    }
    // Sends a signal (SIGTERM, SIGINT); the waiting is the caller's.
    void signal(int number) { kill(pid_, number); }

    std::string log() const { return readFile(log_); }

private:
    std::string log_;
    pid_t pid_ = 0;
    bool spawned_ = false;
    bool reaped_ = false;
};

}  // namespace ebrin::app::testing
