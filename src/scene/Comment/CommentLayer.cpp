#include "scene/Comment/CommentLayer.h"

#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "scene/Comment/CommentManager.h"
#include "scene/NovelScene/ScriptDataManager.h"

CommentLayer* CommentLayer::create() { return engine::createAutoreleased<CommentLayer>(); }

CommentLayer::~CommentLayer() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

bool CommentLayer::init() {
  if (!engine::Layer::init()) {
    return false;
  }
  comments_ = engine::Array::create();
  observeDownloads();
  engine::log("CommentLayer Created");
  return true;
}

void CommentLayer::observeDownloads() {
  engine::NotificationCenter::getInstance()->addObserver(this, CommentManager::kDownloadFinished,
                                                         [this](engine::Ref* object) { firstCommentRead(object); });
}

void CommentLayer::onEnter() {
  engine::Layer::onEnter();
  // Back on the stage (the reading scene returns from a screen pushed over
  // it): a download that finishes from now on is this line's again.
  observeDownloads();
}

void CommentLayer::onExit() {
  engine::Layer::onExit();
  engine::NotificationCenter::getInstance()->removeObserver(this, CommentManager::kDownloadFinished);
}

void CommentLayer::fetchCurrentComment(int wordId) {
  wordId_ = wordId;
  CommentManager::sharedInstance()->getCommentsForWordId(comments_.get(), wordId);
}

void CommentLayer::firstCommentRead(engine::Ref*) {
  fetchCurrentComment(ebrin::ScriptDataManager::getInstance()->getWordID());
}
