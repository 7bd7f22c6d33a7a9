#pragma once

#include "common/ObjPtr.h"
#include "engine/core/Layer.h"
#include "engine/core/Value.h"

// The comment overlay of the reading scene. It keeps the comments of the
// line on screen, fetched from the comment store whenever the scene
// advances (fetchCurrentComment with the word id the cursor holds while the
// line is shown) and again when a download of the chapter's comments
// finishes, while the layer is on the stage. This layer does not draw them
// yet: the flowing bar comes with its own change, on top of the same entry
// points.
class CommentLayer : public engine::Layer {
 public:
  static CommentLayer* create();
  bool init() override;
  ~CommentLayer() override;
  void onEnter() override;
  void onExit() override;

  // Makes `wordId` the current line and takes its comments from the store.
  void fetchCurrentComment(int wordId);
  // Observer of "Comment_Download_Finished": the cursor's line again.
  void firstCommentRead(engine::Ref* object);

  // The current line's comments (copies of the store's records).
  engine::Array* getComments() const { return comments_.get(); }
  int getCurrentWordId() const { return wordId_; }

  const char* getKind() const override { return "CommentLayer"; }

 private:
  void observeDownloads();

  ebrin::ObjPtr<engine::Array> comments_;
  int wordId_ = 0;
};
