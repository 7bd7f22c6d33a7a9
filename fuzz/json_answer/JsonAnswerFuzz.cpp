// The answers of the API server: each input is the body a server on a
// loopback port answers the comment download with, read through the HTTP
// client, the request dispatcher (JSON parsing and the answer's envelope)
// and the comment store.
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/core/Value.h"
#include "engine/net/HttpClient.h"
#include "io/BuildSettings.h"
#include "scene/Comment/CommentManager.h"
#include "support/FuzzTarget.h"

namespace {

struct Server {
    httplib::Server http;
    std::thread thread;
    std::mutex mutex;
    std::string answer;  // guarded by mutex
    int port = 0;

    Server() {
        http.set_tcp_nodelay(true);  // else each answer waits for a delayed acknowledgement
        http.Post(".*", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex);
            res.set_content(answer, "application/json");
        });
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        thread.detach();  // serves until the process ends
    }
};

Server& server() {
    static Server* instance = new Server();  // outlives every input
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ebrin::fuzz::Engine::get();
    ebrin::BuildSettings::setApiBaseUrl("http://127.0.0.1:" + std::to_string(server().port));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ebrin;
    {
        std::lock_guard<std::mutex> lock(server().mutex);
        server().answer = fuzz::text(data, size);
    }
    CommentManager* comments = CommentManager::sharedInstance();
    comments->requireCommentArray(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (engine::HttpClient::getInstance()->getPendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        fuzz::Engine::get().tick();
        std::this_thread::yield();
    }
    engine::RefPtr<engine::Array> line = engine::Array::create();
    for (int wordId = 0; wordId < 4; ++wordId) comments->getCommentsForWordId(line.get(), wordId);
    return 0;
}
