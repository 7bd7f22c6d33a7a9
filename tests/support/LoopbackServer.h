#pragma once
// Stopping a test's cpp-httplib server that listens on its own thread.

#include <httplib.h>

#include <chrono>
#include <thread>

namespace ebrin::testing {

// The library's stop() does nothing until its accept loop is running, so a
// test that finishes before the thread got that far would wait for the thread
// for ever. Wait for the loop first (a generous deadline), then stop and join.
inline void stopLoopbackServer(httplib::Server& server, std::thread& thread) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (thread.joinable() && !server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server.stop();
    if (thread.joinable()) thread.join();
}

}  // namespace ebrin::testing
