/*
 * Keeps the pictures in a map keyed by scenario id and word id, with an unlocked flag in each. The
 * collection document fills the map, and the stored settings text sets the flags; from then on
 * unLock() changes a flag and writes the flags back through save(). getAlbumItems() gives copies,
 * so a caller's list doesn't follow later unlocks.
 */
#include "scene/NovelScene/Album.h"

#include <tinyxml2.h>

#include <cstring>

#include "engine/core/Log.h"
#include "io/ConfigCenter.h"
#include "scene/NovelScene/XmlText.h"

namespace ebrin {

namespace {

constexpr const char* kCollectionPath = "xml/collection.xml";

// Pictures may stand at any depth, also inside one another.
void collectPictures(const tinyxml2::XMLNode& parent, std::map<std::pair<int, int>, AlbumItem>* items) {
  for (const tinyxml2::XMLElement* element = parent.FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    if (std::strcmp(element->Name(), "quelt_share") == 0) {
      // emplace leaves an existing entry alone, which is what keeps the first of two equal pairs.
      // A missing id counts as 0.
      items->emplace(std::make_pair(element->IntAttribute("scenario_id", 0), element->IntAttribute("word_id", 0)),
                     AlbumItem(attributeOrEmpty(element, "thumbnail"), attributeOrEmpty(element, "full"), false));
    }
    collectPictures(*element, items);
  }
}

}  // namespace

Album* Album::instance_ = nullptr;

Album* Album::getInstance() {
  if (instance_ == nullptr) {
    instance_ = new Album();
    // The pictures have to be in the map before load() runs, since it sets flags on entries it
    // finds and adds none.
    instance_->ParseXML(kCollectionPath);
    instance_->load();
  }
  return instance_;
}

void Album::destroyInstance() {
  delete instance_;
  instance_ = nullptr;
}

Album::Album() = default;

void Album::ParseXML(const std::string& path) {
  const XmlFile file = readLocalizedXmlFile(path);
  if (!file.error.empty()) {
    engine::logError("Album: %s; the album is empty", file.error.c_str());
    return;
  }
  collectPictures(*file.document, &items_);
}

void Album::unLock(int scenarioId, int wordId) {
  const auto found = items_.find({scenarioId, wordId});
  if (found != items_.end()) found->second.unlocked = true;
  save();
}

void Album::save() const {
  tinyxml2::XMLDocument document;
  for (const auto& [ids, item] : items_) {
    if (!item.unlocked) continue;
    tinyxml2::XMLElement* element = document.NewElement("unlocked");
    element->SetAttribute("s", ids.first);
    element->SetAttribute("w", ids.second);
    document.InsertEndChild(element);
  }
  const std::string text = printXml(document);
  // With no picture unlocked the text is empty and the stored flags stay: an unreadable collection
  // document thus doesn't erase what the reader has unlocked.
  if (!text.empty()) ConfigCenter::getInstance()->setAlbumGallery(text);
}

void Album::load() {
  const std::string text = ConfigCenter::getInstance()->getAlbumGallery();
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return;
  // As unLock of every stored pair, with one write at the end instead of one each.
  bool any = false;
  for (const tinyxml2::XMLElement* element = document.FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    // A stored pair that the collection lacks is passed over, and a save that writes leaves it
    // out.
    const auto found = items_.find({element->IntAttribute("s", 0), element->IntAttribute("w", 0)});
    if (found != items_.end()) found->second.unlocked = true;
    any = true;
  }
  if (any) save();
}

std::vector<AlbumItem> Album::getAlbumItems() const {
  std::vector<AlbumItem> all;
  all.reserve(items_.size());
  for (const auto& entry : items_) all.push_back(entry.second);
  return all;
}

}  // namespace ebrin
