// The ebrin-server executable run as a child process, its standard output
// and error collected by threads; killed when the test ends without it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ebrin::server::testing {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(60);

// A child process with its standard output and error collected by threads.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        // Everything the child needs is made before fork: after it, only
        // async-signal-safe calls are allowed.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(EBRIN_SERVER_BINARY));
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            execv(EBRIN_SERVER_BINARY, argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        readers_.emplace_back([this, fd = out[0]] { collect(fd, out_); });
        readers_.emplace_back([this, fd = err[0]] { collect(fd, err_); });
    }

    ~Child() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (std::thread& reader : readers_) {
            reader.join();
        }
    }

    pid_t pid() const { return pid_; }

    // Waits until the output (or the error stream) holds the text; returns all of it.
    std::string waitFor(const std::string& text, bool fromError = false) {
        std::unique_lock<std::mutex> lock(mutex_);
        const std::string& stream = fromError ? err_ : out_;
        changed_.wait_until(lock, Clock::now() + kDeadline,
                            [&] { return stream.find(text) != std::string::npos || closed_ == 2; });
        return stream;
    }

    // The exit status, or -1 when the process has not ended before the deadline.
    int wait() {
        const auto until = Clock::now() + kDeadline;
        int status = 0;
        while (Clock::now() < until) {
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait_for(lock, std::chrono::milliseconds(20));
        }
        return -1;
    }

    // Waits until the child has closed both streams.
    void drain() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_until(lock, Clock::now() + kDeadline, [&] { return closed_ == 2; });
    }

    std::string output() {
        std::lock_guard<std::mutex> lock(mutex_);
        return out_;
    }
    std::string errors() {
        std::lock_guard<std::mutex> lock(mutex_);
        return err_;
    }

private:
    void collect(int fd, std::string& into) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            into.append(buffer, static_cast<std::size_t>(n));
            changed_.notify_all();
        }
        close(fd);
        std::lock_guard<std::mutex> lock(mutex_);
        ++closed_;
        changed_.notify_all();
    }

    pid_t pid_ = -1;
    bool exited_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string out_, err_;
    int closed_ = 0;
    std::vector<std::thread> readers_;
};

inline int run(std::vector<std::string> args, std::string* out = nullptr) {
    Child child(std::move(args));
    const int status = child.wait();
    child.drain();
    if (out != nullptr) {
        *out = child.output() + child.errors();
    }
    return status;
}

// The base URL that a server started with --listen HOST:0 printed.
inline std::string listeningUrl(Child& server) {
    const std::string out = server.waitFor("listening on http://");
    const auto at = out.find("http://");
    if (at == std::string::npos) {
        return {};
    }
    return out.substr(at, out.find('\n', at) - at);
}

}  // namespace ebrin::server::testing
