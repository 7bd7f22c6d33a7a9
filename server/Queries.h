// Statements whose query plan matters enough to be checked.
#pragma once

namespace ebrin::server::sql {

// The newest ?2 (-1: all) visible comments of one chapter, newest first
// (the caller turns them into posting order). Served by the partial index
// comments_visible, walked backwards, so the cost follows the chapter's
// size, not the table's, and no sort is needed.
inline constexpr const char* kChapterComments =
    "SELECT id, scenario_id, language, body FROM comments"
    " WHERE chapter = ?1 AND hidden = 0 ORDER BY id DESC LIMIT ?2";

}  // namespace ebrin::server::sql
