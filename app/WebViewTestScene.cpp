/*
 * Builds a panel whose rows try two server pages and one local file in the web view. The yes or no
 * that Zeredizor returns goes straight to report, which puts it in the log and the panel's status.
 */
#include "app/WebViewTestScene.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "io/Zeredizor.h"

namespace ebrin::app {

using namespace engine;

WebViewTestScene* WebViewTestScene::create() { return createAutoreleased<WebViewTestScene>(); }

// The page rows capture this, so the scene must be alive when one is picked. The file address is
// complete, so it goes through show rather than showApiPage.
bool WebViewTestScene::init() {
    return initPanel(
        "Web view test", "Pages open in the in-app web view",
        {
            {"credit", "Credits page", "/api/webview/credit.php",
             [this] { report("the credits page", Zeredizor::showApiPage("/api/webview/credit.php")); }},
            {"contact", "Contact page", "/api/webview/contact.php",
             [this] { report("the contact page", Zeredizor::showApiPage("/api/webview/contact.php")); }},
            {"file", "A local file", "file:// is refused",
             [this] { report("a local file", Zeredizor::show("file:///etc/hostname")); }},
            {"back", "Back", "developer menu",
             [] { Director::getInstance()->popScene(); }},
        });
}

void WebViewTestScene::report(const std::string& what, bool opened) {
    log("web view test: %s %s", what.c_str(), opened ? "opened" : "refused");
    setStatus(opened ? "Opened " + what + "." : "The web view refused " + what + ".");
}

}  // namespace ebrin::app
