#include "app/Script.h"

#include "app/Device.h"
#include "app/SceneDump.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/SdlRenderer.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace ebrin::app {

using engine::Director;
using engine::Vec2;

namespace {

struct Shape {
    int numbers;     // how many numbers follow the name
    bool needsText;  // a text argument (the rest of the line)
};

const std::map<std::string, Shape>& shapes() {
    static const std::map<std::string, Shape> table = {
        {"wait", {1, false}},       {"tap", {2, false}},        {"drag", {5, false}},
        {"tilt", {1, false}},       {"type", {0, true}},        {"key", {0, true}},
        {"screenshot", {0, true}},  {"dump", {0, true}},        {"expect-log", {0, true}},
        {"quit", {0, false}},
    };
    return table;
}

std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

int framesFor(double seconds) {
    const double interval = Director::getInstance()->getAnimationInterval();
    // A hair under a whole frame counts as one, so "wait 0.5" is exactly 30 frames at 60 Hz.
    return std::max(0, static_cast<int>(std::ceil(seconds / interval - 1e-6)));
}

}  // namespace

bool Script::load(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read the script " + path;
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const auto slash = path.find_last_of('/');
    return parse(text.str(), slash == std::string::npos ? "." : path.substr(0, slash), error);
}

bool Script::parse(const std::string& text, const std::string& baseDir, std::string* error) {
    baseDir_ = baseDir;
    commands_.clear();
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        ScriptCommand command;
        command.line = number;
        const auto space = line.find_first_of(" \t");
        command.name = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
        const auto shape = shapes().find(command.name);
        auto fail = [&](const std::string& why) {
            if (error) *error = "script line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (shape == shapes().end()) return fail("unknown command \"" + command.name + "\"");
        if (shape->second.needsText) {
            if (rest.empty()) return fail(command.name + " needs an argument");
            command.text = rest;
        } else {
            std::istringstream args(rest);
            double v = 0;
            while (args >> v) command.numbers.push_back(v);
            if (!args.eof() || static_cast<int>(command.numbers.size()) != shape->second.numbers) {
                return fail(command.name + " takes " + std::to_string(shape->second.numbers) + " number" +
                            (shape->second.numbers == 1 ? "" : "s"));
            }
            for (double n : command.numbers)
                if (!std::isfinite(n)) return fail("numbers must be finite");
            if ((command.name == "wait" && command.numbers[0] < 0) ||
                (command.name == "drag" && command.numbers[4] < 0))
                return fail("a time cannot be negative");
        }
        commands_.push_back(std::move(command));
    }
    return true;
}

std::string Script::resolve(const std::string& file) const {
    return !file.empty() && file[0] == '/' ? file : baseDir_ + "/" + file;
}

int Script::run(Device& device, engine::SdlRenderer& renderer, const engine::LogCapture& logs, std::string* error) {
    Director* director = Director::getInstance();
    auto fail = [&](const ScriptCommand& c, const std::string& why) {
        if (error) *error = "script line " + std::to_string(c.line) + " (" + c.name + "): " + why;
        return 1;
    };
    auto frames = [&](int n) {
        for (int i = 0; i < n && !director->isEnded(); ++i) device.frame();
    };
    for (const ScriptCommand& c : commands_) {
        if (director->isEnded()) break;
        const auto& n = c.numbers;
        if (c.name == "wait") {
            frames(framesFor(n[0]));
        } else if (c.name == "tap") {
            device.touchDown(Vec2(static_cast<float>(n[0]), static_cast<float>(n[1])));
            frames(1);
            device.touchUp(Vec2(static_cast<float>(n[0]), static_cast<float>(n[1])));
            frames(1);
        } else if (c.name == "drag") {
            const Vec2 from(static_cast<float>(n[0]), static_cast<float>(n[1]));
            const Vec2 to(static_cast<float>(n[2]), static_cast<float>(n[3]));
            const int steps = std::max(1, framesFor(n[4]));
            device.touchDown(from);
            for (int i = 1; i <= steps; ++i) {
                frames(1);
                device.touchMove(from + (to - from) * (static_cast<float>(i) / steps));
            }
            device.touchUp(to);
            frames(1);
        } else if (c.name == "tilt") {
            device.setTilt(n[0]);
            frames(1);
        } else if (c.name == "type") {
            device.typeText(c.text);
            frames(1);
        } else if (c.name == "key") {
            if (!device.pressKey(c.text)) return fail(c, "unknown key \"" + c.text + "\"");
            frames(1);
        } else if (c.name == "screenshot") {
            engine::Scene* scene = director->getRunningScene();
            engine::SurfacePtr frame = renderer.captureFrame([&] {
                if (scene) scene->visit(renderer, engine::AffineTransform::identity());
            });
            const std::string path = resolve(c.text);
            const std::string problem = frame ? engine::savePng(frame.get(), path) : "no frame";
            if (!problem.empty()) return fail(c, "cannot write " + path + ": " + problem);
            engine::log("script: screenshot %s", path.c_str());
        } else if (c.name == "dump") {
            const std::string path = resolve(c.text);
            {
                std::ofstream out(path);
                out << dumpTree(director->getRunningScene());
                if (!out) return fail(c, "cannot write " + path);
            }
            // After the file is complete: a driver may act on this line.
            engine::log("script: dump %s", path.c_str());
        } else if (c.name == "expect-log") {
            if (!logs.contains(c.text)) return fail(c, "no log line contains \"" + c.text + "\"");
        } else if (c.name == "quit") {
            return 0;
        }
    }
    return 0;
}

}  // namespace ebrin::app
