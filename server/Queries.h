// Statements whose query plan matters enough to be checked.
#pragma once

namespace ebrin::server::sql {

// The visible comments of one chapter, newest ?2 of them (-1: all), in
// posting order. Served by the partial index comments_visible, so the
// cost follows the chapter's size, not the table's.
inline constexpr const char* kChapterComments =
    "SELECT id, scenario_id, language, body FROM ("
    " SELECT id, scenario_id, language, body FROM comments"
    " WHERE chapter = ?1 AND hidden = 0 ORDER BY id DESC LIMIT ?2"
    ") ORDER BY id";

}  // namespace ebrin::server::sql
