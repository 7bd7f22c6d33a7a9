#pragma once
// The developer's web-view test: opens the API server's credit and contact
// pages through the in-app web view (on the desktop, the browser; headless,
// a log line), and shows that an address that is not http or https is
// refused. Main thread.

#include <string>

#include "app/DevPanel.h"

namespace ebrin::app {

class WebViewTestScene : public DevPanel {
public:
    static WebViewTestScene* create();
    bool init() override;
    const char* getKind() const override { return "WebViewTestScene"; }

private:
    // Tells in the log and on screen whether the web view took a page.
    void report(const std::string& what, bool opened);
};

}  // namespace ebrin::app
