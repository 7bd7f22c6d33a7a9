/*
 * Keeps the downloaded comments in memory and exchanges them with the comment server.
 * `requireCommentArray` asks for the list; `onCommentsArrived` turns the JSON into records,
 * replaces the whole store, then posts `kDownloadFinished` so that observers can fetch again.
 * `add` puts each record in `comments_` and, by line, in `byLine_`, the index from which
 * `getCommentsForWordId` hands out copies. `say` and `abuse` only send, and tell the outcome
 * through `done`; a comment made on this device enters through `addLocalComment` and stays until
 * the next download replaces the store.
 */
#include "scene/Comment/CommentManager.h"

#include <cctype>
#include <limits>

#include "common/Format.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "io/Babel.h"
#include "io/BuildSettings.h"
#include "io/Busho.h"
#include "io/Keychain.h"
#include "io/SettingsKeys.h"

namespace ebrin {

namespace {

// The leading decimal number of a text after optional white space and a
// sign, as the server's "scenario_id" is read; 0 when there is none.
int leadingInteger(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  long long value = 0;
  // One above the largest int, so that the smallest, -2147483648, can still be reached once the
  // sign is applied.
  constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
  // Past the limit, digits are read but no longer added, so a long number cannot overflow:
  // "99999999999" stops at 9999999999 and is clamped to 2147483647. A text such as " -12ab" gives
  // -12.
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    if (value < kLimit) value = value * 10 + (text[at] - '0');
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// A string member of a comment element, or none.
const std::string* stringMember(const Json& element, const char* name) {
  const auto member = element.find(name);
  if (member == element.end() || !member->is_string()) return nullptr;
  return member->get_ptr<const std::string*>();
}

// All four members must be strings, or the element gives null and is dropped. The line id becomes
// an Integer because `add` indexes by it; the language stays text and is converted in
// `languageOf`.
engine::Dictionary* recordOf(const Json& element) {
  if (!element.is_object()) return nullptr;
  const std::string* id = stringMember(element, "id");
  const std::string* line = stringMember(element, "scenario_id");
  const std::string* language = stringMember(element, "language");
  const std::string* body = stringMember(element, "body");
  if (!id || !line || !language || !body) return nullptr;
  engine::Dictionary* record = engine::Dictionary::create();
  record->setObject(engine::String::create(*id), "id");
  record->setObject(engine::Integer::create(leadingInteger(*line)), "scenario_id");
  record->setObject(engine::String::create(*language), "language");
  record->setObject(engine::String::create(*body), "body");
  return record;
}

std::string apiUrl(const char* path) { return BuildSettings::apiBaseUrl() + path; }

void send(const char* path, const std::map<std::string, std::string>& form,
          std::function<void(const Onsho<Json>&)> handler) {
  Busho::getInstance()->shutsuzin(apiUrl(path), Busho::Method::Post, form,
                                  [handler](Onsho<Json> answer, Ashigaru<Json>*) { handler(answer); });
}

}  // namespace

CommentManager* CommentManager::m_manager = nullptr;

CommentManager* CommentManager::sharedInstance() {
  if (m_manager == nullptr) m_manager = new CommentManager();
  return m_manager;
}

// Nulling the pointer lets `sharedInstance` build a new store, which is also what an answer
// arriving after this call does.
void CommentManager::destroyInstance() {
  delete m_manager;
  m_manager = nullptr;
}

CommentManager::CommentManager() : comments_(engine::Array::create()) {}
CommentManager::~CommentManager() = default;

std::map<std::string, std::string> CommentManager::fetchForm(int scenarioId) {
  return {{"chapter", format("%d", scenarioId)}, {"project_id", BuildSettings::projectId()}};
}

// "chapter" carries the scenario id and "scenario_id" the word id, here and in the report form.
// `add` indexes arriving records by "scenario_id" in the same sense, so do not pair them up by
// name.
std::map<std::string, std::string> CommentManager::postForm(const std::string& body, int scenarioId, int wordId,
                                                            int language, const std::string& secret) {
  return {{"body", body},
          {"chapter", format("%d", scenarioId)},
          {"language", format("%d", language)},
          {"project_id", BuildSettings::projectId()},
          {"scenario_id", format("%d", wordId)},
          {"secret", secret}};
}

std::map<std::string, std::string> CommentManager::reportForm(const std::string& commentId, int scenarioId,
                                                              int wordId, const std::string& secret) {
  return {{"chapter", format("%d", scenarioId)},
          {"comment_id", commentId},
          {"project_id", BuildSettings::projectId()},
          {"scenario_id", format("%d", wordId)},
          {"secret", secret}};
}

void CommentManager::requireCommentArray(int scenarioId) {
  // The store lives until the process ends; the answer finds it again.
  send(kFetchPath, fetchForm(scenarioId),
       [](const Onsho<Json>& answer) { sharedInstance()->onCommentsArrived(answer); });
}

void CommentManager::onCommentsArrived(const Onsho<Json>& answer) {
  // On a failed or malformed answer the old store stays and no notification goes out.
  if (!answer.succeeded()) {
    engine::log("CommentGet Failed!");
    return;
  }
  const Json& root = answer.value();
  const auto data = root.find("data");
  if (data == root.end() || !data->is_array()) {
    engine::log("CommentGet Failed!");
    engine::logError("Comments: the answer's \"data\" is not a list of comments");
    return;
  }
  ObjPtr<engine::Array> records(engine::Array::create());
  for (const Json& element : *data) {
    if (engine::Dictionary* record = recordOf(element)) records->addObject(record);
  }
  if (records->count() < data->size()) {
    engine::logWarning("Comments: %zu of %zu skipped (a member missing or not a string)",
                       data->size() - records->count(), data->size());
  }
  // Must come before the notification, since observers read the store when it arrives. An empty
  // list gets here too: it clears the store and still notifies.
  replaceComments(records.get());
  engine::NotificationCenter::getInstance()->postNotification(kDownloadFinished, nullptr);
}

void CommentManager::replaceComments(const engine::Array* records) {
  // The new list first: `records` may be the store's own.
  ObjPtr<engine::Array> previous = comments_;
  // `previous` keeps the old array alive in case the loop below is reading from it.
  comments_ = engine::Array::create();
  byLine_.clear();
  for (const auto& object : *records) {
    if (auto* record = dynamic_cast<engine::Dictionary*>(object.get())) add(record);
  }
}

// A record without an Integer line id is kept in `comments_`, but no lookup by line will find it.
void CommentManager::add(engine::Dictionary* record) {
  comments_->addObject(record);
  if (const auto* line = record->objectForKeyAs<engine::Integer>("scenario_id")) {
    byLine_[line->getValue()].emplace_back(record);
  }
}

// Returns true either way; a line without comments leaves `out` empty.
bool CommentManager::getCommentsForWordId(engine::Array* out, int wordId) {
  engine::logDebug("WordID %d comment fetching", wordId);
  out->removeAllObjects();
  const auto line = byLine_.find(wordId);
  if (line == byLine_.end()) return true;
  for (const auto& record : line->second) {
    out->addObject(engine::Dictionary::createWithDictionary(record.get()));
  }
  return true;
}

// Appends, so the comment comes last on its line. No notification is posted: a view already
// showing the line has to be updated separately.
void CommentManager::addLocalComment(const engine::Dictionary* record) {
  add(engine::Dictionary::createWithDictionary(record));
}

bool CommentManager::isReportable(const engine::Dictionary* record) {
  return record != nullptr && record->objectForKeyAs<engine::String>("id") != nullptr;
}

// A missing or non-numeric language counts as 0. `record` must not be null.
int CommentManager::languageOf(const engine::Dictionary* record) {
  const auto* language = record->objectForKeyAs<engine::String>("language");
  return language != nullptr ? leadingInteger(language->getValue()) : 0;
}

// `out` receives the same records, not copies, and must be a different array from `all`, as it is
// emptied first.
void CommentManager::selectLanguage(const engine::Array* all, int language, engine::Array* out) {
  out->removeAllObjects();
  for (const auto& object : *all) {
    const auto* record = dynamic_cast<const engine::Dictionary*>(object.get());
    if (record != nullptr && languageOf(record) == language) out->addObject(object.get());
  }
}

// The text is sent as given, with no length check and no entry in the store.
void CommentManager::say(const std::string& body, int scenarioId, int wordId, Done done) {
  const int language = static_cast<int>(Babel::getInstance()->getCurrentLanguage());
  send(kPostPath, postForm(body, scenarioId, wordId, language, Keychain::getKeyForIdentifier(keys::kSecretKey)),
       [done](const Onsho<Json>& answer) { done(answer.succeeded()); });
}

// Without an id, `done(false)` runs before this call returns; otherwise `done` waits for the
// answer.
void CommentManager::abuse(const engine::Dictionary* record, int scenarioId, int wordId, Done done) {
  if (!isReportable(record)) {
    engine::logWarning("Comments: a comment without \"id\" cannot be reported; nothing sent");
    done(false);
    return;
  }
  const std::string id = record->objectForKeyAs<engine::String>("id")->getValue();
  send(kReportPath, reportForm(id, scenarioId, wordId, Keychain::getKeyForIdentifier(keys::kSecretKey)),
       [done](const Onsho<Json>& answer) { done(answer.succeeded()); });
}

}  // namespace ebrin
