// The answers of the API: routing by path and method, the checks of every
// field, the JSON envelope ({"result": true, "data": ...}) and the pages.
#pragma once

#include "server/HttpMessage.h"
#include "server/Settings.h"
#include "server/Store.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace ebrin::server {

class Form;

class Endpoints {
public:
    Endpoints(Store& store, const Settings& settings);

    // The address the server is reachable at, known once it is bound; the
    // base of icon addresses unless a public URL is set.
    void setBaseUrl(std::string url);

    // Answers any request (every method, every path).
    void handle(const HttpRequest& request, HttpResponse& response) const;

    // Fills the body of an error that the HTTP layer produced by itself
    // (an oversized body, a malformed request line).
    static void describeError(HttpResponse& response);

private:
    using Handler = std::function<void(const Endpoints&, const HttpRequest&, const Form&, HttpResponse&)>;
    struct Route {
        Handler get;
        Handler post;
        bool page = false;  // refusals answer with an HTML page rather than JSON
    };

    void start(const HttpRequest&, const Form&, HttpResponse&) const;
    void name(const HttpRequest&, const Form&, HttpResponse&) const;
    void comments(const HttpRequest&, const Form&, HttpResponse&) const;
    void say(const HttpRequest&, const Form&, HttpResponse&) const;
    void abuse(const HttpRequest&, const Form&, HttpResponse&) const;
    void lineup(const HttpRequest&, const Form&, HttpResponse&) const;
    void creditPage(const HttpRequest&, const Form&, HttpResponse&) const;
    void contactPage(const HttpRequest&, const Form&, HttpResponse&) const;
    void contactPost(const HttpRequest&, const Form&, HttpResponse&) const;

    void checkProject(const Form& form) const;
    std::string pageProjectLanguage(const Form& form) const;
    std::string iconUrl(const std::string& icon, const HttpRequest& request) const;

    Store& store_;
    const Settings& settings_;
    std::string baseUrl_;
    bool wildcardHost_ = false;
    std::unordered_map<std::string, Route> routes_;
};

}  // namespace ebrin::server
