#pragma once
// The screens of the front end (title, roulette, notices, settings, backlog)
// on the sample novel's own package, with a scripted API server on a loopback
// port: it answers "/api/start.php" with whatever the test sets and
// "/api/name.php" with success, and keeps every form it received.

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Node.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Sprite.h"
#include "extension/PopupAlertLayer.h"
#include "io/BuildSettings.h"
#include "scene/PackageTest.h"
#include "scene/SplashScene/RouletteLayer.h"
#include "server/Form.h"
#include "support/LoopbackServer.h"

namespace ebrin::testing {

using Fields = std::map<std::string, std::string>;

// A start answer's "data" members as the reference server sends them.
inline std::string startAnswer(const std::string& name, bool first, long long unixtime,
                               const std::string& presents = "[]") {
  return R"({"result": true, "data": {"update": false, "personal": {"first": )" + std::string(first ? "true" : "false") +
         R"(, "name": ")" + name + R"("}, "unixtime": )" + std::to_string(unixtime) + R"(, "presents": )" + presents +
         "}}";
}

class FrontEndTest : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    engine::FileUtils::getInstance()->setSearchPaths({EBRIN_PACKAGE_DIR});
    for (const char* path : {"/api/start.php", "/api/name.php"}) {
      server_.Post(path, [this, path](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard<std::mutex> lock(mutex_);
        Fields fields;
        for (const char* key : {"kind", "language", "present_id", "project_id", "secret", "version", "name"}) {
          if (auto value = server::Form::parse(request.body).find(key)) fields[key] = *value;
        }
        forms_[path].push_back(fields);
        const bool start = std::string(path) == "/api/start.php";
        response.status = start ? startStatus_ : 200;
        response.set_content(start ? startBody_ : R"({"result": true, "data": {}})", "application/json");
      });
    }
    const int port = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    BuildSettings::setApiBaseUrl("http://127.0.0.1:" + std::to_string(port));
  }

  void TearDown() override {
    engine::HttpClient::destroyInstance();
    stopLoopbackServer(server_, thread_);
    BuildSettings::reset();
    RouletteLayer::fixStartIndex(-1);
    PackageTest::TearDown();
  }

  // What "/api/start.php" answers from now on.
  void answerStart(const std::string& body, int status = 200) {
    std::lock_guard<std::mutex> lock(mutex_);
    startBody_ = body;
    startStatus_ = status;
  }

  // The forms that reached `path`, in order.
  std::vector<Fields> forms(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return forms_[path];
  }

  // The first node under `root` (itself included) of a kind, depth first, or nullptr.
  static engine::Node* find(engine::Node* root, const std::string& kind) {
    if (root == nullptr) return nullptr;
    if (kind == root->getKind()) return root;
    for (engine::Node* child : root->getChildren()) {
      if (engine::Node* found = find(child, kind)) return found;
    }
    return nullptr;
  }

  // The picture a sprite shows, as the package names it ("common/ui/…"), or "".
  static std::string pictureOf(engine::Node* node) {
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    if (sprite == nullptr || !sprite->getTexture()) return "";
    const std::string& path = sprite->getTexture()->name();
    const std::string root = std::string(EBRIN_PACKAGE_DIR) + "/";
    return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
  }

  // The text picture of a notice under `root`, or "" when there is none.
  static std::string noticeText(engine::Node* root) {
    auto* notice = dynamic_cast<PopupAlertLayer*>(find(root, "PopupAlertLayer"));
    if (notice == nullptr || notice->getNotice()->getChildren().empty()) return "";
    return pictureOf(notice->getNotice()->getChildren().front());
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex mutex_;
  std::string startBody_ = startAnswer("", false, 1700000000);
  int startStatus_ = 200;
  std::map<std::string, std::vector<Fields>> forms_;
};

}  // namespace ebrin::testing
