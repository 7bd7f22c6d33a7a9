#pragma once
// Scripted runs: timed input played on the virtual clock, as fast as the
// machine goes. One command per line; blank lines and lines starting with
// "#" are skipped.
//
//   wait SECONDS                 let the frames of SECONDS run
//   tap X Y                      finger down, one frame, finger up
//   click X Y                    the same with the mouse's button (a desktop reader's click)
//   drag X1 Y1 X2 Y2 SECONDS     finger down, moves every frame, up at the end
//   tilt AX                      the device's sideways tilt from now on (g, -1..1)
//   type TEXT                    text typed into the focused field
//   key NAME                     a key pressed, one frame, released: Space, Return, KeypadEnter,
//                                Escape, BackSpace, Tab, PageUp, PageDown, Left, Right, Up, Down,
//                                F11, A, D, H, LeftCtrl, RightCtrl, LeftShift, RightShift, LeftAlt,
//                                RightAlt, after any of Ctrl+, Shift+, Alt+ (Alt+Return)
//   hold NAME / release NAME     a key goes down / up (hold LeftCtrl … release LeftCtrl)
//   wheel up|down|Shift+up|Shift+down   one notch of the mouse wheel where the pointer is
//   hover X Y                    the mouse pointer moves there, no button held
//   window X Y W H               the window moves and takes that size, as a window manager
//                                would do it (only in a window)
//   tap-node SELECTOR            taps the middle of the frontmost visible node that matches
//   wait-for node SELECTOR       runs frames until a visible node matches
//   wait-for log TEXT            runs frames until a line containing TEXT is logged
//                                after this command starts
//   wait-for answers             waits in real time, running no frame, until every
//                                request sent so far has its answer; then runs one
//                                frame, in which their handlers run
//   timeout SECONDS              how long the waiting commands wait, from here on (10 s)
//   advance [N]                  N times (1): waits until the line has finished
//                                playing, then taps the stage
//   choose TEXT                  waits for a choice, taps the option whose text
//                                contains TEXT, and waits until the choice has closed
//   screenshot FILE              the frame as PNG
//   dump FILE                    the scene tree as text
//   expect-log TEXT              fails unless a log line so far contains TEXT
//   quit                         ends the run (successfully)
//
// A SELECTOR is kind=NAME, tag=N, text=TEXT or picture=PATH (NodeSelector.h);
// TEXT is the rest of the line, spaces included, without quotes. A waiting
// command that runs out of time fails the run, with what it waited for.
//
// Coordinates are points of the frame with the origin at the BOTTOM LEFT, y
// up — the engine's own coordinates, as the dump shows them. Relative file
// names are relative to the script's folder.

#include "app/NodeSelector.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class LogCapture;
class SdlRenderer;
}

namespace ebrin::app {

class Device;

struct ScriptCommand {
    int line = 0;
    std::string name;  // "wait-for node", "wait-for log" and "wait-for answers" are three names
    std::vector<double> numbers;
    std::string text;  // the rest of the line, for the commands that take a text
    NodeSelector selector;  // tap-node, wait-for node
};

class Script {
public:
    // Reads and checks a script; false, with the reason (and line), on error.
    bool load(const std::string& path, std::string* error);
    bool parse(const std::string& text, const std::string& baseDir, std::string* error);
    const std::vector<ScriptCommand>& commands() const { return commands_; }

    // Plays the script. Returns 0 when it ran to its end or to "quit", else 1
    // with the reason in *error.
    int run(Device& device, engine::SdlRenderer& renderer, const engine::LogCapture& logs, std::string* error);

    // Asked before every frame: true ends the run at once, with status 1
    // (a signal asked the program to stop).
    void setStopRequest(std::function<bool()> stop) { stop_ = std::move(stop); }

private:
    std::string resolve(const std::string& file) const;

    std::vector<ScriptCommand> commands_;
    std::string baseDir_;
    std::function<bool()> stop_;
};

}  // namespace ebrin::app
