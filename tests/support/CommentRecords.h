#pragma once
// Comment records as a download leaves them in the store, for the tests of
// the comment screens.

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "scene/Comment/CommentManager.h"

namespace ebrin::testing {

struct CommentRow {
  int line;              // "scenario_id": the cursor's word id while the line shows
  const char* language;  // the Lang number as text: "0" English, "2" Japanese
  std::string body;
  std::string id = "";   // empty: none, as on a comment posted since the download
};

inline engine::Dictionary* commentRecord(const CommentRow& row) {
  engine::Dictionary* record = engine::Dictionary::create();
  if (!row.id.empty()) record->setObject(engine::String::create(row.id), "id");
  record->setObject(engine::Integer::create(row.line), "scenario_id");
  record->setObject(engine::String::create(row.language), "language");
  record->setObject(engine::String::create(row.body), "body");
  return record;
}

// Replaces the store's list, as a finished download would (without announcing it).
inline void storeComments(const std::vector<CommentRow>& rows) {
  engine::Array* records = engine::Array::create();
  for (const CommentRow& row : rows) records->addObject(commentRecord(row));
  CommentManager::sharedInstance()->replaceComments(records);
}

inline std::string bodyOf(const engine::Ref* record) {
  const auto* dictionary = dynamic_cast<const engine::Dictionary*>(record);
  const auto* body = dictionary != nullptr ? dictionary->objectForKeyAs<engine::String>("body") : nullptr;
  return body != nullptr ? body->getValue() : "<none>";
}

inline std::vector<std::string> bodiesOf(const engine::Array* records) {
  std::vector<std::string> out;
  for (const auto& record : *records) out.push_back(bodyOf(record.get()));
  return out;
}

}  // namespace ebrin::testing
