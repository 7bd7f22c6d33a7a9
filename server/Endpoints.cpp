/*
 * Routes each request by path and method to a handler that reads a parsed form, calls the store
 * and writes JSON or an HTML page. Handlers reject input by throwing Refusal, which handle() turns
 * into an answer in the format of the route; the contact form answers its own problems so that it
 * can show the typed text again. The routes are filled in once by the constructor and only read
 * afterwards. setBaseUrl() changes a string that iconUrl() reads without a lock, so it belongs
 * before concurrent requests.
 */
#include "server/Endpoints.h"

#include "server/Form.h"
#include "server/Pages.h"
#include "server/Refusal.h"
#include "server/Text.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <regex>

namespace ebrin::server {

namespace {

using nlohmann::json;

// Bounds of what a reader may send. The per-install secret is 32 hex
// digits on the desktop and an advertising identifier on a phone.
constexpr std::size_t kSecretBytes = 256;
constexpr std::size_t kTokenBytes = 32;
// This limit and the next go to Form::utf8(), while the byte limits above go to Form::text().
constexpr std::size_t kNameCharacters = 10;
constexpr std::size_t kCommentCharacters = 60;
// Bounds chapter and scenario ids at 2147483647. Comment ids have the full 64-bit range instead.
constexpr std::int64_t kMaxId = std::numeric_limits<std::int32_t>::max();
// "present_id" is a double on the reader's side, written with "%.0lf".
constexpr std::int64_t kMaxPresentId = std::int64_t{1} << 53;

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kHtmlType = "text/html; charset=utf-8";

std::string dump(const json& value) {
    // Text typed in by an operator may not be UTF-8; it must not turn an answer into a 500.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Wraps a success as {"result":true,"data":...}; refuseJson() writes the failing counterpart with
// "error" in place of "data".
void answer(HttpResponse& response, json data) {
    response.status = 200;
    response.setContent(dump(json{{"result", true}, {"data", std::move(data)}}), kJsonType);
}

void refuseJson(HttpResponse& response, int status, const std::string& message) {
    response.status = status;
    response.setContent(dump(json{{"result", false}, {"error", message}}), kJsonType);
}

void sendPage(HttpResponse& response, int status, std::string html) {
    response.status = status;
    // The pages need nothing but their own inline style and a form posting back here.
    response.setHeader("Content-Security-Policy",
                        "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; form-action 'self'");
    // Keeps browsers to the declared content type instead of guessing one from the body.
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setContent(std::move(html), kHtmlType);
}

// Compares ASCII ranges directly, so the result does not depend on the process locale as isalnum()
// would. An empty string passes, since there is no character to reject.
bool isToken(const std::string& text) {
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// A short identifier: a locale code, an app kind.
const std::string& token(const Form& form, const std::string& key) {
    const std::string& value = form.text(key, kTokenBytes);
    if (!isToken(value)) {
        throw Refusal(400, "field \"" + key + "\" must be letters, digits, '-', '_' or '.'");
    }
    return value;
}

// The secret of a reader who acts under a name of its own: posting,
// reporting, registering a name. An install that could not make a key sends
// an empty one; it may read, but it is nobody the server could answer for.
const std::string& readerSecret(const Form& form) {
    // Looks the field up first to tell an empty secret from a missing one: empty gives the 403
    // below, while missing falls through to form.text().
    const std::optional<std::string> secret = form.find("secret");
    if (secret && secret->empty()) {
        throw Refusal(403, "this install has no key (an empty \"secret\"): it may read, but not post, report or "
                           "register a name");
    }
    return form.text("secret", kSecretBytes);
}

// Supplies the message for answers that carry only a status: the 405 in handle() and whatever
// reaches describeError() with an empty body. Unlisted codes get the general text.
std::string statusText(int status) {
    switch (status) {
        case 400: return "bad request";
        case 403: return "forbidden";
        case 404: return "not found";
        case 405: return "method not allowed";
        case 408: return "the request did not arrive in time";
        case 413: return "request too large: a form may have 8 KB at most";
        case 414: return "request target too long";
        case 415: return "unsupported content type";
        case 416: return "range not satisfiable";
        case 417: return "expectation failed";
        case 429: return "too many requests";
        case 431: return "request head too large";
        case 500: return "internal error";
        case 501: return "not implemented";
        case 503: return "the server is busy: try again in a moment";
        case 505: return "HTTP version not supported";
        default: return "request refused";
    }
}

// Fields come from the body of a POST and from the query of a GET; a
// field never comes from both, so a query cannot override a posted form.
Form fieldsOf(const HttpRequest& request) {
    if (request.method == "POST") {
        if (request.isMultipart()) {
            throw Refusal(415, "send the fields as application/x-www-form-urlencoded");
        }
        return Form::parse(request.body);
    }
    // A target of "/x?a=1" yields "a=1"; without a question mark an empty form is parsed. HEAD
    // takes this branch too.
    const auto question = request.target.find('?');
    return Form::parse(question == std::string::npos ? std::string_view()
                                                     : std::string_view(request.target).substr(question + 1));
}

bool validEmail(const std::string& email) {
    if (email.size() > kContactEmailBytes || !isValidUtf8(email)) {
        return false;
    }
    const auto at = email.find('@');
    // Requires exactly one '@' with something on both sides: "a@b" passes, while "@b", "a@" and
    // "a@b@c" fail. For "a@", at is 1 and the size 2, so at + 1 reaches the end.
    if (at == 0 || at == std::string::npos || at + 1 >= email.size() || email.find('@', at + 1) != std::string::npos) {
        return false;
    }
    for (char c : email) {
        // The cast matters where char is signed: bytes of 0x80 and above would be negative,
        // compare below the space and make every non-ASCII address fail.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || c == '<' || c == '>' || c == '"') {
            return false;
        }
    }
    return true;
}

}  // namespace

// Each route lists its GET handler, then its POST handler; a nullptr makes handle() answer 405.
// The trailing true marks an HTML page, whose refusals are shown as pages rather than JSON.
Endpoints::Endpoints(Store& store, const Settings& settings) : store_(store), settings_(settings) {
    routes_["/api/start.php"] = {nullptr, &Endpoints::start};
    routes_["/api/name.php"] = {nullptr, &Endpoints::name};
    routes_["/api/comment.php"] = {nullptr, &Endpoints::comments};
    routes_["/api/say.php"] = {nullptr, &Endpoints::say};
    routes_["/api/abuse.php"] = {nullptr, &Endpoints::abuse};
    routes_["/api/lineup.php"] = {&Endpoints::lineup, nullptr};
    routes_["/api/webview/credit.php"] = {&Endpoints::creditPage, nullptr, true};
    routes_["/api/webview/contact.php"] = {&Endpoints::contactPage, &Endpoints::contactPost, true};
    // Worked out once here; it lets iconUrl() take the host name from the request when no public
    // URL is set.
    wildcardHost_ = settings_.host == "0.0.0.0" || settings_.host == "::" || settings_.host.empty();
}

// Sets the last fallback of iconUrl(), used when neither the public URL nor an acceptable Host
// header supplies a base.
void Endpoints::setBaseUrl(std::string url) { baseUrl_ = std::move(url); }

void Endpoints::handle(const HttpRequest& request, HttpResponse& response) const {
    const auto it = routes_.find(request.path);
    if (it == routes_.end()) {
        refuseJson(response, 404, "not found");
        return;
    }
    const Route& route = it->second;
    // HEAD runs the GET handler, so both get the same status and headers from it.
    const bool get = request.method == "GET" || request.method == "HEAD";
    // The Handler() alternative makes the whole expression a temporary copy, and binding it to a
    // const reference keeps it alive until the function returns. An empty handler means the method
    // is not offered.
    const Handler& handler = get ? route.get : request.method == "POST" ? route.post : Handler();
    if (!handler) {
        response.setHeader("Allow", route.get && route.post ? "GET, HEAD, POST" : route.get ? "GET, HEAD" : "POST");
        refuseJson(response, 405, statusText(405));
        return;
    }
    // Declared outside the try so that the catch block can still read the language. It stays empty
    // when fieldsOf() itself refuses, as for a multipart body, and the error page then falls back
    // to "en".
    std::optional<Form> form;
    try {
        form = fieldsOf(request);
        handler(*this, request, *form, response);
    } catch (const Refusal& refusal) {
        // Only Refusal is translated here; other exceptions pass to the caller. A retry time of
        // zero sends no Retry-After header.
        if (refusal.retryAfter() > 0) {
            response.setHeader("Retry-After", std::to_string(refusal.retryAfter()));
        }
        if (route.page) {
            const std::string language = form ? form->find("language").value_or("en") : "en";
            sendPage(response, refusal.status(), errorPage(pageLanguage(language), refusal.what()));
        } else {
            refuseJson(response, refusal.status(), refusal.what());
        }
    }
}

// Fills in a JSON error for an answer that has a status but no body. Bodies already written by a
// handler, error pages included, are left as they are.
void Endpoints::describeError(HttpResponse& response) {
    if (response.body.empty()) {
        refuseJson(response, response.status, statusText(response.status));
    }
}

void Endpoints::checkProject(const Form& form) const {
    if (form.text("project_id", kTokenBytes) != settings_.projectId) {
        throw Refusal(400, "project_id is not served here");
    }
}

void Endpoints::start(const HttpRequest& http, const Form& form, HttpResponse& response) const {
    checkProject(form);
    StartRequest request;
    request.client = http.client;
    // An empty secret starts an anonymous reader: nothing is kept or handed out for it.
    const std::optional<std::string> secret = form.find("secret");
    // A missing secret is not anonymous: it goes on to form.text() like any other required field.
    // Only a present but empty one skips the store below.
    const bool anonymous = secret && secret->empty();
    if (!anonymous) {
        request.secret = form.text("secret", kSecretBytes);
    }
    request.kind = token(form, "kind");
    request.language = token(form, "language");
    request.version = form.text("version", kTokenBytes);
    // Checked before versionLess() compares it, so only well-formed versions reach the comparison.
    if (!isVersion(request.version)) {
        throw Refusal(400, "field \"version\" must be a version number such as 1 or 1.2");
    }
    request.presentId = form.integer("present_id", -kMaxPresentId, kMaxPresentId);
    // Set before the store call because the store receives the whole request, this flag included.
    request.mustUpdate = versionLess(request.version, settings_.minimumVersion);

    // An outdated reader with a secret is still passed to the store, even though its answer below
    // carries no presents.
    const StartAnswer started = anonymous ? StartAnswer() : store_.start(request);
    // The store's clock counts milliseconds; the division drops the fraction, so 1999 becomes 1.
    const std::int64_t unixtime = store_.nowMs() / 1000;
    if (request.mustUpdate) {
        answer(response, {{"update", true}, {"store", settings_.storeUrl}, {"unixtime", unixtime}});
        return;
    }
    // Starting from an explicit array makes an empty list go out as [] rather than null. The other
    // lists here do the same.
    json presents = json::array();
    for (const Present& present : started.presents) {
        presents.push_back({{"id", present.id}, {"point", present.point}});
    }
    answer(response, {{"update", false},
                      {"personal", {{"first", started.first}, {"name", started.name}}},
                      {"unixtime", unixtime},
                      {"presents", std::move(presents)}});
}

void Endpoints::name(const HttpRequest&, const Form& form, HttpResponse& response) const {
    // Read before the name, so an install without a key gets the 403 even when its name is invalid
    // too.
    const std::string& secret = readerSecret(form);
    const std::string& name = form.utf8("name", kNameCharacters);
    // The name is echoed only once this call has returned; an exception from the store skips the
    // success answer.
    store_.setName(secret, name);
    answer(response, {{"name", name}});
}

void Endpoints::comments(const HttpRequest&, const Form& form, HttpResponse& response) const {
    checkProject(form);
    const std::int64_t chapter = form.integer("chapter", 0, kMaxId);
    json list = json::array();
    for (const Comment& comment : store_.chapterComments(chapter)) {
        // Ids are written as decimal strings, so a JSON parser that keeps numbers as doubles
        // cannot round one above 2^53.
        list.push_back({{"id", std::to_string(comment.id)},
                        {"scenario_id", std::to_string(comment.scenarioId)},
                        {"language", comment.language},
                        {"body", comment.body}});
    }
    answer(response, std::move(list));
}

void Endpoints::say(const HttpRequest& http, const Form& form, HttpResponse& response) const {
    checkProject(form);
    CommentDraft draft;
    draft.chapter = form.integer("chapter", 0, kMaxId);
    draft.scenarioId = form.integer("scenario_id", 0, kMaxId);
    // Range-checked as a number and then turned back into text, so the draft holds a plain decimal
    // from "0" to "99".
    draft.language = std::to_string(form.integer("language", 0, 99));
    draft.body = form.utf8("body", kCommentCharacters);
    if (isBlank(draft.body)) {
        throw Refusal(400, "field \"body\" must hold more than white space");
    }
    // The secret is read only after the other fields have passed, so a blank body is reported as
    // 400 even for an install without a key.
    const std::int64_t id = store_.say(readerSecret(form), draft, http.client);
    answer(response, {{"id", std::to_string(id)}});
}

void Endpoints::abuse(const HttpRequest&, const Form& form, HttpResponse& response) const {
    checkProject(form);
    // Starts at 1, unlike the chapter and scenario ids, which may be 0.
    const std::int64_t commentId = form.integer("comment_id", 1, std::numeric_limits<std::int64_t>::max());
    const std::int64_t chapter = form.integer("chapter", 0, kMaxId);
    const std::int64_t scenarioId = form.integer("scenario_id", 0, kMaxId);
    store_.report(readerSecret(form), commentId, chapter, scenarioId);
    // An explicit empty object: a bare {} would become null in "data".
    answer(response, json::object());
}

void Endpoints::lineup(const HttpRequest& request, const Form& form, HttpResponse& response) const {
    checkProject(form);
    json list = json::array();
    for (const LineupEntry& entry : store_.lineup()) {
        // "soon" is sent as the number 1 or 0, not as a JSON boolean.
        list.push_back({{"title", entry.title},
                        {"icon", iconUrl(entry.icon, request)},
                        {"store", entry.store},
                        {"badge", entry.badge},
                        {"star", entry.star},
                        {"count", entry.count},
                        {"soon", entry.soon ? 1 : 0}});
    }
    answer(response, std::move(list));
}

// Pages may be opened without a project_id, unlike the JSON endpoints that use checkProject();
// only a different one is refused. The 404 text is a full sentence because errorPage() shows it to
// a person.
std::string Endpoints::pageProjectLanguage(const Form& form) const {
    const auto project = form.find("project_id");
    if (project && *project != settings_.projectId) {
        throw Refusal(404, "This page does not exist.");
    }
    return pageLanguage(form.find("language").value_or("en"));
}

void Endpoints::creditPage(const HttpRequest&, const Form& form, HttpResponse& response) const {
    const std::string language = pageProjectLanguage(form);
    // The server:: prefix is needed: inside the class the plain name finds the member function,
    // not the page builder. The contact page calls need it for the same reason.
    sendPage(response, 200, server::creditPage(language, store_.credits(language)));
}

void Endpoints::contactPage(const HttpRequest&, const Form& form, HttpResponse& response) const {
    const std::string language = pageProjectLanguage(form);
    sendPage(response, 200, server::contactPage(language, settings_.projectId, {}, ContactProblem::None));
}

void Endpoints::contactPost(const HttpRequest&, const Form& form, HttpResponse& response) const {
    const std::string language = pageProjectLanguage(form);
    // Uses find() with defaults, so a missing field becomes an empty string and is answered with
    // the form instead of a thrown Refusal.
    ContactDraft draft{form.find("email").value_or(""), form.find("message").value_or("")};
    // Only writes the answer; it does not leave the handler, so each use is followed by a return.
    // It may also clear fields of the draft, which it holds by reference.
    auto refuse = [&](int status, ContactProblem problem) {
        // Show the form again with what was typed, so that nothing is lost.
        if (!isValidUtf8(draft.message)) {
            draft.message.clear();
        }
        if (!isValidUtf8(draft.email)) {
            draft.email.clear();
        }
        sendPage(response, status, server::contactPage(language, settings_.projectId, draft, problem));
    };
    // The UTF-8 test comes first and short-circuits, so blank detection and character counting see
    // only valid text. A missing message ends here as blank.
    if (!isValidUtf8(draft.message) || isBlank(draft.message) ||
        countCharacters(draft.message) > kContactMessageCharacters) {
        refuse(400, ContactProblem::MessageLength);
        return;
    }
    // The address is optional; it is checked only when something was typed.
    if (!draft.email.empty() && !validEmail(draft.email)) {
        refuse(400, ContactProblem::Email);
        return;
    }
    try {
        // A Refusal is caught here rather than in handle(), which would replace the form with a
        // plain error page and lose the typed message.
        store_.contact(language, draft.email, draft.message);
    } catch (const Refusal& refusal) {
        response.setHeader("Retry-After", std::to_string(refusal.retryAfter()));
        refuse(refusal.status(), ContactProblem::Busy);
        return;
    }
    sendPage(response, 200, contactThanksPage(language, settings_.projectId, draft));
}

std::string Endpoints::iconUrl(const std::string& icon, const HttpRequest& request) const {
    // Complete URLs are passed on unchanged; anything else is treated as a path below "/static".
    // The base for it is the public URL, then the request's Host on a wildcard address, then the
    // bound URL.
    if (icon.rfind("http://", 0) == 0 || icon.rfind("https://", 0) == 0) {
        return icon;
    }
    std::string base = settings_.publicUrl;
    if (base.empty() && wildcardHost_) {
        // Listening on every address: only the client knows which one it used.
        static const std::regex hostPattern("([A-Za-z0-9.-]{1,253}|\\[[0-9A-Fa-f:.]{2,45}\\])(:[0-9]{1,5})?");
        const std::string host = request.headerValue("Host");
        if (std::regex_match(host, hostPattern)) {
            base = "http://" + host;
        }
    }
    if (base.empty()) {
        base = baseUrl_;
    }
    // Trailing slashes go, so that appending "/static" cannot produce a double slash.
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    std::string url = base + "/static";
    std::size_t start = 0;
    // Splits at slashes so that each segment is encoded on its own and the separators stay. For
    // "a//b.png" the segments are "a", an empty one that is dropped, and "b.png", giving
    // "/static/a/b.png". After a trailing slash, start equals the size, which substr() still
    // accepts, and the empty rest ends the loop.
    while (start <= icon.size()) {
        const auto slash = icon.find('/', start);
        const std::string segment = icon.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!segment.empty()) {
            url += "/" + encodePathSegment(segment);
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return url;
}

}  // namespace ebrin::server
