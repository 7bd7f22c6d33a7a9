// Every line, speaker name and option laid out by the reader's own text
// window and choice menu, with the real fonts of the language, at the
// screen sizes writers are asked to fit.
#include "app/lint/FitCheck.h"

#include <tinyxml2.h>

#include <exception>

#include "app/lint/Documents.h"
#include "common/Format.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "scene/NovelScene/ImageLayer.h"
#include "scene/NovelScene/SelectLayer.h"
#include "scene/NovelScene/StageDirections.h"
#include "scene/NovelScene/TextMenuItem.h"
#include "scene/NovelScene/WordLayer.h"

namespace ebrin::app::lint {

namespace {

using tinyxml2::XMLElement;

struct Fit {
    int lines = 0;
    int room = 0;
    bool fits = true;
};

// Whether the label's text fits its box: no more lines than the box has
// room for. Lines are broken to the box's width already.
Fit fitOf(const engine::Label& label) {
    const engine::TextLayout& layout = label.getLayout();
    const engine::Size box = label.getDimensions();
    Fit fit;
    fit.lines = static_cast<int>(layout.lines.size());
    if (box.height <= 0 || layout.lineHeight <= 0) return fit;
    const int height = static_cast<int>(std::lround(box.height)) - 2 * layout.outline;
    fit.room = height / layout.lineHeight;
    fit.fits = fit.lines <= fit.room;
    return fit;
}

class FitCheck {
public:
    FitCheck(const Document& scenario, const engine::Size& size, Findings& findings)
        : file_(scenario.file), findings_(findings) {
        screen_ = format("%dx%d", static_cast<int>(size.width), static_cast<int>(size.height));
        engine::Director::getInstance()->setFrameSize(size);
        // The text window takes the stage's letterbox margins, as the reading scene gives them.
        stage_ = ImageLayer::create();
        window_ = WordLayer::create();
        const ImageLayer::Margins& m = stage_->getMargins();
        window_->setMargins(m.marginTop, m.marginBottom, m.marginLeft, m.marginRight);
        window_->setFullScreen(false);
    }

    void run(XMLElement* root) {
        for (XMLElement* scenario = root->FirstChildElement(); scenario; scenario = scenario->NextSiblingElement()) {
            XMLElement* contents = scenario->FirstChildElement("contents");
            for (XMLElement* item = contents ? contents->FirstChildElement() : nullptr; item;
                 item = item->NextSiblingElement()) {
                const std::string where = format("%s %d of scenario %d", named(*item, "select") ? "choice" : "line",
                                                 item->IntAttribute("id", 0), scenario->IntAttribute("id", 0));
                if (named(*item, "word")) word(*item, where);
                if (named(*item, "select")) choice(*item, where);
            }
        }
    }

private:
    // The line as the reading scene puts it in the window; the full-screen
    // mode carries on from the lines before, in document order.
    void word(XMLElement& word, const std::string& where) {
        if (word.Attribute("fullscreen")) window_->setFullScreen(word.BoolAttribute("fullscreen"));
        const char* speaker = word.Attribute("speaker");
        window_->setSpeaker(speaker ? speaker : "", parseColor(word.Attribute("speaker_color")));
        window_->clearWord();
        for (tinyxml2::XMLNode* node = word.FirstChild(); node; node = node->NextSibling())
            if (const tinyxml2::XMLText* piece = node->ToText())
                window_->appendWord(WordLayer::replaceName(piece->Value()).c_str());
        const Fit text = fitOf(*window_->getTextLabel());
        if (!text.fits)
            findings_.warning(file_, word.GetLineNum(),
                              format("%s does not fit the %s at %s: %d lines of text, room for %d", where.c_str(),
                                     window_->isFullScreen() ? "full screen" : "text window", screen_.c_str(),
                                     text.lines, text.room));
        if (!window_->isFullScreen() && speaker && !fitOf(*window_->getSpeakerLabel()).fits)
            findings_.warning(file_, word.GetLineNum(),
                              format("the speaker's name of %s does not fit its box at %s", where.c_str(),
                                     screen_.c_str()));
    }

    void choice(XMLElement& select, const std::string& where) {
        engine::RefPtr<SelectLayer> menu(SelectLayer::create());
        try {
            if (menu) menu->setOptions(&select, nullptr);
        } catch (const std::exception& e) {
            // The choice's pictures are the reader's own; without them no choice opens at all.
            findings_.error(file_, select.GetLineNum(), format("%s cannot be laid out: %s", where.c_str(), e.what()));
            return;
        }
        if (!menu) return;
        for (engine::Node* child : menu->getMenu()->getChildren()) {
            auto* item = dynamic_cast<TextMenuItem*>(child);
            auto* label = item ? dynamic_cast<engine::Label*>(item->getLabel()) : nullptr;
            if (label == nullptr) continue;
            const Fit fit = fitOf(*label);
            if (!fit.fits)
                findings_.warning(file_, select.GetLineNum(),
                                  format("option \"%s\" of %s does not fit its button at %s: %d lines, room for %d",
                                         label->getString().c_str(), where.c_str(), screen_.c_str(), fit.lines,
                                         fit.room));
        }
    }

    const std::string& file_;
    Findings& findings_;
    std::string screen_;
    engine::RefPtr<ImageLayer> stage_;
    engine::RefPtr<WordLayer> window_;
};

}  // namespace

void checkFit(const Document& scenario, Findings& findings) {
    XMLElement* root = scenario.xml ? scenario.xml->FirstChildElement("scenarios") : nullptr;
    if (root == nullptr) return;
    for (const engine::Size& size : kFitSizes) {
        FitCheck(scenario, size, findings).run(root);
        engine::AutoreleasePool::instance().drain();
    }
}

}  // namespace ebrin::app::lint
