#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/ObjPtr.h"
#include "common/Onsho.h"
#include "engine/core/Value.h"
#include "io/Json.h"

namespace ebrin {

// The comments of the chapter being read, as the API server lists them.
// Whenever the reading cursor enters a scenario the store downloads all its
// comments in one request and replaces its list when the answer arrives;
// the flowing overlay and the comment list screen then ask it for the
// comments of one line. A finished download is announced by the
// notification "Comment_Download_Finished" (no object).
//
// A comment record is an engine::Dictionary:
//   "id"           String   the server's identifier (absent on a record
//                           added locally after posting)
//   "scenario_id"  Integer  the line: the cursor's word id while the line is
//                           on screen (the line's own id + 1)
//   "language"     String   the Lang number, e.g. "2"
//   "body"         String   the text
//
// Records are grouped by line as they arrive, so a look-up costs what the
// line holds, not what the chapter holds.
//
// Main thread only; answers arrive there through Busho.
class CommentManager {
 public:
  static constexpr const char* kDownloadFinished = "Comment_Download_Finished";
  static constexpr const char* kFetchPath = "/api/comment.php";
  static constexpr const char* kPostPath = "/api/say.php";
  static constexpr const char* kReportPath = "/api/abuse.php";

  // Whether the server accepted a post or a report.
  using Done = std::function<void(bool accepted)>;

  static CommentManager* sharedInstance();
  static void destroyInstance();

  virtual ~CommentManager();
  CommentManager(const CommentManager&) = delete;
  CommentManager& operator=(const CommentManager&) = delete;

  // Starts the download of every comment of the scenario and returns at
  // once. A failed download is logged ("CommentGet Failed!") and keeps the
  // list as it was; elements of the answer that lack a member or hold one
  // that is not a string are skipped.
  void requireCommentArray(int scenarioId);

  // Empties `out` and fills it with copies of the records of line `wordId`,
  // in list order. Always true.
  bool getCommentsForWordId(engine::Array* out, int wordId);

  // The list itself: the last download's records, then local additions.
  // Changed only through the store, which keeps its grouping by line.
  const engine::Array* getCommentArray() const { return comments_.get(); }
  // Replaces the list, as a finished download does (without announcing it).
  // Objects that are not records are left out.
  void replaceComments(const engine::Array* records);
  // Appends a copy of a record the reader has just posted.
  void addLocalComment(const engine::Dictionary* record);

  // Posts a comment in the reader's language on line `wordId` of scenario
  // `scenarioId` ("/api/say.php"): the line the reader commented on, which
  // the cursor may have left since. The body's length is the caller's to
  // check (1 to 60 characters).
  void say(const std::string& body, int scenarioId, int wordId, Done done);
  // Reports a comment of line `wordId` of scenario `scenarioId`
  // ("/api/abuse.php"). A record without an "id" (posted since the last
  // download) has nothing the server could identify: it is refused without
  // a request and `done(false)` is called at once.
  void abuse(const engine::Dictionary* record, int scenarioId, int wordId, Done done);
  // Whether a record carries the server's identifier, so it can be reported.
  static bool isReportable(const engine::Dictionary* record);

  // A record's "language" read as a number (as the line is: leading digits,
  // 0 when there are none).
  static int languageOf(const engine::Dictionary* record);
  // Empties `out` and fills it with the records of `all` written in
  // `language`, in order (the same objects, not copies).
  static void selectLanguage(const engine::Array* all, int language, engine::Array* out);

  // The forms of the three requests (sent with keys in byte-wise order).
  static std::map<std::string, std::string> fetchForm(int scenarioId);
  static std::map<std::string, std::string> postForm(const std::string& body, int scenarioId, int wordId,
                                                     int language, const std::string& secret);
  static std::map<std::string, std::string> reportForm(const std::string& commentId, int scenarioId, int wordId,
                                                       const std::string& secret);

 private:
  CommentManager();

  void onCommentsArrived(const Onsho<Json>& answer);
  void add(engine::Dictionary* record);

  static CommentManager* m_manager;

  ObjPtr<engine::Array> comments_;
  // The same records by their line, each line's in list order.
  std::unordered_map<int, std::vector<ObjPtr<engine::Dictionary>>> byLine_;
};

}  // namespace ebrin

// The comment store is also known by its bare name.
using ebrin::CommentManager;
