/*
 * Reads a script into a list of checked commands, then plays them one after another against the
 * device and the running scene. Parsing does the checks that need no running program, and the
 * player relies on them when it indexes numbers or uses a selector. While playing, input goes to
 * the device and time passes by running frames, so most waits are counted in frames and not in
 * real seconds. The Director's ended state is what all the frame loops watch, and a stop request
 * works by setting it.
 */
#include "app/Script.h"

#include "app/Device.h"
#include "app/ReadingProbe.h"
#include "app/SceneDump.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/render/SdlRenderer.h"
#include "scene/NovelScene/SelectLayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace ebrin::app {

using engine::Director;
using engine::Vec2;

namespace {

// How long the waiting commands wait unless a "timeout" line says otherwise.
constexpr double kDefaultTimeout = 10;

// What parse() accepts after a command's name. With numbers = 1 and optional = 1, as for
// "advance", both no number and one number are fine.
struct Shape {
    int numbers;     // how many numbers follow the name
    bool needsText;  // a text argument (the rest of the line)
    int optional = 0;  // how many of the numbers may be left out
};

// A new command needs a row here and a branch in run(): without the row parse() rejects it, and
// without the branch it would be accepted and do nothing.
const std::map<std::string, Shape>& shapes() {
    static const std::map<std::string, Shape> table = {
        {"wait", {1, false}},       {"tap", {2, false}},        {"drag", {5, false}},
        {"click", {2, false}},
        {"tilt", {1, false}},       {"type", {0, true}},        {"key", {0, true}},
        {"tap-node", {0, true}},    {"wait-for", {0, true}},    {"timeout", {1, false}},
        {"advance", {1, false, 1}}, {"choose", {0, true}},
        {"screenshot", {0, true}},  {"dump", {0, true}},        {"expect-log", {0, true}},
        {"quit", {0, false}},       {"hold", {0, true}},        {"release", {0, true}},
        {"wheel", {0, true}},       {"hover", {2, false}},      {"window", {4, false}},
    };
    return table;
}

// The stream prints 10 as "10 s", where std::to_string would give "10.000000".
std::string seconds(double s) {
    std::ostringstream out;
    out << s << " s";
    return out.str();
}

// Also strips the carriage return that std::getline leaves at the end of a line with Windows line
// endings.
std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    const auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Rounds up to whole frames: at 60 Hz, 0.51 seconds are 30.6 intervals and so 31 frames.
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
    // The script's folder becomes the base for relative file names: "runs/a.txt" gives "runs",
    // "a.txt" gives ".". For "/a.txt" it is empty, and resolve() then still builds a path from the
    // root.
    const auto slash = path.find_last_of('/');
    return parse(text.str(), slash == std::string::npos ? "." : path.substr(0, slash), error);
}

// Replaces whatever was loaded before and stops at the first bad line. The commands before that
// line stay in the list, so run() is only for a script that parsed with true.
bool Script::parse(const std::string& text, const std::string& baseDir, std::string* error) {
    baseDir_ = baseDir;
    commands_.clear();
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        // Blank lines and comments count too, so the number in a message is the one an editor
        // shows.
        ++number;
        const std::string line = trim(raw);
        // A "#" is a comment only at the start of a line. Further on it belongs to the argument,
        // where a text keeps it and a list of numbers fails on it.
        if (line.empty() || line[0] == '#') continue;
        ScriptCommand command;
        command.line = number;
        const auto space = line.find_first_of(" \t");
        // Without a space the position is npos, and substr then takes the whole line as the name.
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
            const int count = static_cast<int>(command.numbers.size());
            const int most = shape->second.numbers;
            // The reading loop stops at the first thing that is no number. Only when it stopped at
            // the end of the text was everything read: "tap 10 x" stops at the x, short of the
            // end, and fails. This also rejects words after a command that takes nothing, such as
            // "quit now".
            if (!args.eof() || count > most || count < most - shape->second.optional) {
                return fail(command.name + " takes " + (shape->second.optional ? "at most " : "") +
                            std::to_string(most) + " number" + (most == 1 ? "" : "s"));
            }
            // Must come before the range checks below, because every comparison with NaN is false
            // and would let it through.
            for (double n : command.numbers)
                if (!std::isfinite(n)) return fail("numbers must be finite");
            // The indexes are valid because the count was checked above: "wait" has exactly one
            // number here and "drag" exactly five.
            if ((command.name == "wait" && command.numbers[0] < 0) ||
                (command.name == "drag" && command.numbers[4] < 0))
                return fail("a time cannot be negative");
            if (command.name == "timeout" && command.numbers[0] <= 0) return fail("a timeout must be positive");
            // A bare "advance" has no number to look at, hence the test of count first.
            if (command.name == "advance" && count == 1 &&
                (command.numbers[0] < 1 || command.numbers[0] != std::floor(command.numbers[0])))
                return fail("advance takes a whole number of lines, at least 1");
        }
        // Splits off the first word and joins it to the name, so "wait-for log ready" becomes the
        // command "wait-for log" with the text "ready". "node" and "log" must have an argument and
        // "answers" must not: both mistakes make the two sides of the last comparison equal. This
        // has to run before the selector check below, which looks for the joined name.
        if (command.name == "wait-for") {
            const auto space = command.text.find(' ');
            const std::string what = command.text.substr(0, space);
            const std::string arg = space == std::string::npos ? "" : trim(command.text.substr(space));
            const bool takesArgument = what == "node" || what == "log";
            if ((!takesArgument && what != "answers") || takesArgument == arg.empty())
                return fail("wait-for takes \"node SELECTOR\", \"log TEXT\" or \"answers\"");
            command.name += " " + what;
            command.text = arg;
        }
        // Checking the name now reports a typing error before anything is played, and lets run()
        // ignore the result of parseKey for "hold" and "release".
        if (command.name == "key" || command.name == "hold" || command.name == "release") {
            if (!Device::parseKey(command.text, nullptr)) return fail("unknown key \"" + command.text + "\"");
        }
        // run() treats everything that is not one of the two "up" forms as down, so other
        // spellings must be stopped here.
        if (command.name == "wheel") {
            const std::string& t = command.text;
            if (t != "up" && t != "down" && t != "Shift+up" && t != "Shift+down")
                return fail("wheel takes up, down, Shift+up or Shift+down");
        }
        if (command.name == "window" && (command.numbers[2] < 16 || command.numbers[3] < 16))
            return fail("a window is at least 16 x 16");
        // The selector is parsed once here and kept in the command; run() uses it as it is.
        if (command.name == "tap-node" || command.name == "wait-for node") {
            std::string why;
            if (!NodeSelector::parse(command.text, &command.selector, &why)) return fail(why);
        }
        commands_.push_back(std::move(command));
    }
    return true;
}

std::string Script::resolve(const std::string& file) const {
    return !file.empty() && file[0] == '/' ? file : baseDir_ + "/" + file;
}

// The lambdas below build on each other: stopping() asks for a stop, frame() runs one frame after
// asking, frames() repeats that, and tapAt() and waitUntil() use them. A command should pass time
// through these and not call the device's frame directly, or a stop request would go unnoticed.
int Script::run(Device& device, engine::SdlRenderer& renderer, const engine::LogCapture& logs, std::string* error) {
    Director* director = Director::getInstance();
    double timeout = kDefaultTimeout;
    auto fail = [&](const ScriptCommand& c, const std::string& why) {
        if (error) *error = "script line " + std::to_string(c.line) + " (" + c.name + "): " + why;
        return 1;
    };
    bool stopped = false;
    // Remembers the first yes: after it the request is not asked again and the Director is ended
    // only once.
    auto stopping = [&] {
        if (!stopped && stop_ && stop_()) {
            stopped = true;
            director->end();
        }
        return stopped;
    };
    // A stop asked for ends the Director at the next frame, which ends every loop.
    auto frame = [&] {
        stopping();
        device.frame();
    };
    auto frames = [&](int n) {
        // The end is tested before each frame, so a long "wait" is cut short when the program ends
        // in the middle of it.
        for (int i = 0; i < n && !director->isEnded(); ++i) frame();
    };
    // The frame after the press lets the scene see the finger down before it goes up; the frame
    // after the release lets it react before the next command looks at it.
    auto tapAt = [&](const Vec2& p, engine::PointerKind kind = engine::PointerKind::Finger) {
        device.touchDown(p, kind);
        frames(1);
        device.touchUp(p);
        frames(1);
    };
    // Runs frames until `ready` holds, at most for the timeout; whether it came to hold.
    // Frames run far faster than a server answers: those run while a request
    // is on its way do not count (the HTTP client's own time-outs end it), and
    // they give the answer's threads the processor.
    auto waitUntil = [&](const auto& ready) {
        // The default of 10 seconds is 600 counted frames at 60 Hz.
        const int limit = framesFor(timeout);
        for (int counted = 0; counted < limit && !director->isEnded();) {
            // Tested before the first frame, so a condition that already holds costs no time.
            if (ready()) return true;
            frame();
            if (engine::HttpClient::getInstance()->getPendingCount() == 0) {
                ++counted;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        // The last frame may have brought the result, so the condition is asked once more. After a
        // stop request the answer is no, whatever the scene shows.
        return !stopped && ready();
    };
    // Asked anew on each call, because the running scene can change while a command waits.
    auto scene = [&] { return static_cast<engine::Node*>(director->getRunningScene()); };
    // A waiting command that did not see what it waited for: out of time, or the program ended.
    auto gaveUp = [&](const ScriptCommand& c, const std::string& what, const std::string& reason = "") {
        return fail(c, what + (director->isEnded() ? " before the program ended" : " within " + seconds(timeout)) +
                           (reason.empty() ? "" : ": " + reason));
    };

    for (const ScriptCommand& c : commands_) {
        // Has to come before the test of isEnded(): a stop also ends the Director, and the break
        // below would then report success. A program that ended by itself does leave through that
        // break, with status 0.
        if (stopping()) return fail(c, "stopped by a signal before this command");
        if (director->isEnded()) break;
        const auto& n = c.numbers;
        if (c.name == "wait") {
            frames(framesFor(n[0]));
        } else if (c.name == "tap" || c.name == "click") {
            tapAt(Vec2(static_cast<float>(n[0]), static_cast<float>(n[1])),
                  c.name == "click" ? engine::PointerKind::Mouse : engine::PointerKind::Finger);
        } else if (c.name == "drag") {
            const Vec2 from(static_cast<float>(n[0]), static_cast<float>(n[1]));
            const Vec2 to(static_cast<float>(n[2]), static_cast<float>(n[3]));
            // At least one step, so a drag of 0 seconds still moves. With 0.5 seconds at 60 Hz the
            // finger makes 30 moves of a thirtieth of the way each, and the last one, i == steps,
            // lands on the end point.
            const int steps = std::max(1, framesFor(n[4]));
            device.touchDown(from);
            for (int i = 1; i <= steps; ++i) {
                // The frame runs before the move, so the press is seen at the start point first.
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
        } else if (c.name == "hold" || c.name == "release") {
            engine::KeyEvent key;
            // The result can be ignored, as parse() accepted the name.
            Device::parseKey(c.text, &key);
            if (c.name == "hold")
                device.keyDown(key);
            else
                device.keyUp(key);
            frames(1);
        } else if (c.name == "wheel") {
            const bool up = c.text == "up" || c.text == "Shift+up";
            engine::KeyModifiers modifiers;
            // "Shift+" is six characters; a shorter text such as "up" compares unequal.
            modifiers.shift = c.text.compare(0, 6, "Shift+") == 0;
            device.wheel(up ? 1.f : -1.f, modifiers);
            frames(1);
        } else if (c.name == "hover") {
            device.mouseMove(Vec2(static_cast<float>(n[0]), static_cast<float>(n[1])));
            frames(1);
        } else if (c.name == "window") {
            SDL_Window* window = renderer.window();
            if (window == nullptr) return fail(c, "there is no window (a headless run)");
            SDL_SetWindowPosition(window, static_cast<int>(n[0]), static_cast<int>(n[1]));
            SDL_SetWindowSize(window, static_cast<int>(n[2]), static_cast<int>(n[3]));
            frames(1);
        } else if (c.name == "tap-node") {
            // Looks once and does not wait. A script that expects the node later puts a "wait-for
            // node" before this.
            engine::Node* node = c.selector.findFrontmost(scene());
            if (node == nullptr) return fail(c, "no visible node matches " + c.selector.describe());
            const Vec2 centre = tapPoint(*node);
            const engine::Size frame = director->getWinSize();
            // A node can match and be visible while its middle is off the frame, as in a scrolled
            // list; the run fails with that reason and does not tap there.
            if (!engine::Rect(0, 0, frame.width, frame.height).containsPoint(centre))
                return fail(c, std::string("the middle of the ") + node->getKind() + " that matches " +
                                   c.selector.describe() + " lies outside the frame");
            tapAt(centre);
        } else if (c.name == "wait-for node") {
            if (!waitUntil([&] { return c.selector.findFrontmost(scene()) != nullptr; }))
                return gaveUp(c, "no visible node matched " + c.selector.describe());
        } else if (c.name == "wait-for log") {
            // Taken before the first frame runs, so that lines logged by earlier commands do not
            // count. "expect-log" searches without such a start.
            const std::size_t from = logs.size();
            if (!waitUntil([&] { return logs.contains(c.text, from); }))
                return gaveUp(c, "no line containing \"" + c.text + "\" was logged");
        } else if (c.name == "wait-for answers") {
            // Real time passes, virtual time does not: what the answers
            // decide happens at the same frame however slow the server is.
            if (!engine::HttpClient::getInstance()->waitForTransfers(timeout))
                return fail(c, "not every request was answered within " + seconds(timeout) + " of real time");
            frames(1);
        } else if (c.name == "timeout") {
            timeout = n[0];
        } else if (c.name == "advance") {
            // Each round waits for its own line and has the full timeout for it.
            const int times = n.empty() ? 1 : static_cast<int>(n[0]);
            for (int i = 1; i <= times; ++i) {
                // The condition overwrites this on every try, so when time runs out the message
                // gives the latest obstacle found.
                std::string why = "no reading scene is on stage";
                Vec2 point;
                // The tests go from the scene to its line to the tap point, since each needs the
                // one before. When all pass, point holds the place to tap, computed in the state
                // the tap will meet.
                const bool ready = waitUntil([&] {
                    NovelScene* reading = readingSceneOnStage(scene());
                    if (reading == nullptr) return false;
                    why = whyNoAdvance(*reading);
                    if (!why.empty()) return false;
                    std::string cover;
                    if (stageTapPoint(*reading, &point, &cover)) return true;
                    why = "a " + cover + " covers the stage";
                    return false;
                });
                const std::string which =
                    times > 1 ? " (" + std::to_string(i) + " of " + std::to_string(times) + ")" : "";
                if (!ready) return gaveUp(c, "could not advance" + which, why);
                tapAt(point);
            }
        } else if (c.name == "choose") {
            SelectLayer* open = nullptr;
            if (!waitUntil([&] { return (open = openChoice(scene())) != nullptr; })) return gaveUp(c, "no choice opened");
            // Picking an option can take the layer off the stage. This reference keeps the object
            // alive, so that isRunning() below can still be asked.
            engine::RefPtr<SelectLayer> choice(open);
            const std::vector<ChoiceOption> options = choiceOptions(*choice);
            // The first option that contains the text wins: with "Yes, later" listed before "Yes",
            // the text "Yes" picks "Yes, later".
            const auto picked = std::find_if(options.begin(), options.end(), [&](const ChoiceOption& o) {
                return o.text.find(c.text) != std::string::npos;
            });
            if (picked == options.end()) {
                std::string shown;
                for (const ChoiceOption& o : options) shown += (shown.empty() ? "" : " | ") + o.text;
                return fail(c, "no option contains \"" + c.text + "\" (the options: " + shown + ")");
            }
            tapAt(picked->centre);
            // Waiting for the layer to leave the stage keeps the next command from meeting the
            // choice that was just answered.
            if (!waitUntil([&] { return !choice->isRunning(); }))
                return fail(c, "the choice stayed open for " + seconds(timeout) + " after \"" + picked->text +
                                   "\" was picked");
        } else if (c.name == "screenshot") {
            engine::Scene* running = director->getRunningScene();
            // Draws the running scene once more for the capture without calling frame(), so the
            // script's clock stands still. With no running scene nothing is drawn.
            engine::SurfacePtr frame = renderer.captureFrame([&] {
                if (running) running->visit(renderer, engine::AffineTransform::identity());
            });
            const std::string path = resolve(c.text);
            // An empty string from savePng means the file was written.
            const std::string problem = frame ? engine::savePng(frame.get(), path) : "no frame";
            if (!problem.empty()) return fail(c, "cannot write " + path + ": " + problem);
            engine::log("script: screenshot %s", path.c_str());
        } else if (c.name == "dump") {
            const std::string path = resolve(c.text);
            {
                // The inner block closes the stream, which writes out its buffer, before the log
                // line below.
                std::ofstream out(path);
                out << dumpTree(director->getRunningScene());
                if (!out) return fail(c, "cannot write " + path);
            }
            // After the file is complete: a driver may act on this line.
            engine::log("script: dump %s", path.c_str());
        } else if (c.name == "expect-log") {
            if (!logs.contains(c.text)) return fail(c, "no log line contains \"" + c.text + "\"");
        } else if (c.name == "quit") {
            // Leaves the rest of the script unplayed.
            return 0;
        }
    }
    return 0;
}

}  // namespace ebrin::app
