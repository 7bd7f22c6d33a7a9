#include "app/Shell.h"

#include "app/ReaderApplication.h"
#include "app/Device.h"
#include "app/Script.h"
#include "app/SdlKeys.h"
#include "app/WindowPlacement.h"
#include "app/coverage/Coverage.h"
#include "app/coverage/RouteRecorder.h"
#include "app/lint/Lint.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/net/HttpClient.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/store/SettingsStore.h"

#include "engine/audio/AudioEngine.h"
#include "engine/input/TextInput.h"
#include "io/Babel.h"
#include "io/BuildSettings.h"
#include "io/Lang.h"
#include "io/SettingsKeys.h"
#if defined(EBRIN_PLATFORM_DESKTOP)
#include "platform/desktop/DesktopPlatform.h"
#endif
#include "scene/Singletons.h"
#include "scene/SplashScene/RouletteLayer.h"
#include "server/EmbeddedServer.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <sys/stat.h>

#ifndef EBRIN_DEFAULT_PACKAGE
#define EBRIN_DEFAULT_PACKAGE "package"
#endif

namespace ebrin::app {

using namespace engine;

namespace {

// The core's singletons belong to one run: a later run in the same process
// (the in-process tests) starts from its own data folder.
void resetCore() {
    destroyCoreSingletons();
    SettingsStore::destroyInstance();
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The codes --lang takes: every language's locale code ("en", "zh-CN", …).
std::vector<std::string> localeCodes() {
    std::vector<std::string> codes;
    for (Lang lang : allLangs()) codes.push_back(langToLocale(lang));
    return codes;
}

Vec2 framePoint(int x, int y, int height) { return Vec2(static_cast<float>(x), static_cast<float>(height - y)); }

// Whether SIGINT or SIGTERM asked the program to stop: SDL turns both into
// its quit event, which only a loop that reads SDL's events would see.
bool quitRequested() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

// F11 and Alt+Return switch full screen on and off.
bool isFullScreenKey(const engine::KeyEvent& key) {
    return key.code == engine::KeyCode::F11 ||
           (key.modifiers.alt && (key.code == engine::KeyCode::Return || key.code == engine::KeyCode::KeypadEnter));
}

// The window loop: SDL events to the device, one frame per animation interval.
int windowLoop(SdlRenderer& renderer, Device& device, Application& app, WindowPlacement& placement) {
    Director* director = Director::getInstance();
    const int height = renderer.height();
    bool hidden = false;
    bool quit = false;
    while (!quit && !director->isEnded()) {
        SDL_Event e;
        // While hidden nothing runs; wait for the window to come back instead of spinning.
        const bool got = hidden ? SDL_WaitEventTimeout(&e, 250) : SDL_PollEvent(&e);
        for (bool more = got; more; more = SDL_PollEvent(&e)) {
            if (TextInput::getInstance()->handleEvent(e)) continue;
            switch (e.type) {
            case SDL_QUIT:
                quit = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    device.touchDown(framePoint(e.button.x, e.button.y, height), engine::PointerKind::Mouse);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                if (e.motion.state & SDL_BUTTON_LMASK)
                    device.touchMove(framePoint(e.motion.x, e.motion.y, height));
                else
                    device.mouseMove(framePoint(e.motion.x, e.motion.y, height));
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                    const float dy = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y
                                                                                                     : e.wheel.y);
                    device.wheel(dy, modifiersFromSdl(static_cast<Uint16>(SDL_GetModState())));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    device.touchUp(framePoint(e.button.x, e.button.y, height));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const Vec2 p(e.tfinger.x * renderer.width(), (1.f - e.tfinger.y) * height);
                if (e.type == SDL_FINGERDOWN) device.touchDown(p);
                if (e.type == SDL_FINGERMOTION) device.touchMove(p);
                if (e.type == SDL_FINGERUP) device.touchUp(p);
                break;
            }
            case SDL_KEYDOWN:
                device.keyDown(keyEventFromSdl(e.key));
                break;
            case SDL_KEYUP:
                device.keyUp(keyEventFromSdl(e.key));
                break;
            case SDL_SENSORUPDATE: {
                // m/s² of a real accelerometer, as g.
                const float* d = e.sensor.data;
                device.setTilt(d[0] / SDL_STANDARD_GRAVITY);
                break;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (!hidden) {
                        hidden = true;
                        device.touchCancel();
                        app.applicationDidEnterBackground();
                    }
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    if (hidden) {
                        hidden = false;
                        app.applicationWillEnterForeground();
                    }
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    device.touchCancel();
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    placement.track(renderer.window());
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    placement.track(renderer.window());
                    Director::markFrameDirty();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    Director::markFrameDirty();
                    break;
                default:
                    break;
                }
                break;
            default:
                break;
            }
        }
        if (!hidden) device.frame();
    }
    return 0;
}

// The window's title: the novel's own ("title" in text.xml), in the
// reader's language; a package without one is named after the reader.
std::string novelTitle() {
    const auto title = Babel::getInstance()->tryText("title");
    return title.isRight() && !title.answer().empty() ? title.answer() : "Ebrin";
}

void openAccelerometer() {
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL && SDL_SensorOpen(i)) {
            log("accelerometer: %s", SDL_SensorGetDeviceName(i));
            return;
        }
    }
}

}  // namespace

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/ebrin";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/ebrin";
}

int parseOptions(int argc, const char* const* argv, Options& o) {
    CLI::App cli{"Ebrin, a visual-novel reader: the novel opens on its title screen"};
    cli.footer(
        "Scripts (--script FILE) run on a virtual clock, one command per line:\n"
        "  wait SECONDS | tap X Y | click X Y | drag X1 Y1 X2 Y2 SECONDS | hover X Y | tilt AX\n"
        "  type TEXT | key NAME | hold NAME | release NAME | wheel up|down|Shift+up|Shift+down\n"
        "  window X Y W H (in a window) | screenshot FILE | dump FILE | expect-log TEXT | quit\n"
        "  tap is a finger, click the mouse's button. Keys: Space Return KeypadEnter Escape\n"
        "  BackSpace Tab PageUp PageDown Left Right Up Down F11 A D H LeftCtrl RightCtrl\n"
        "  LeftShift RightShift LeftAlt RightAlt, after any of Ctrl+ Shift+ Alt+ (Alt+Return)\n"
        "  tap-node SELECTOR      tap the middle of the frontmost visible node that matches\n"
        "                         (of the picture or text it shows, when its own box lies beside it)\n"
        "  wait-for node SELECTOR run frames until a visible node matches\n"
        "  wait-for log TEXT      run frames until a line containing TEXT is logged (from now on)\n"
        "  wait-for answers       wait, in real time and running no frame, until every request\n"
        "                         sent has its answer; then one frame runs their handlers\n"
        "  timeout SECONDS        how long wait-for, advance and choose wait from here on (10;\n"
        "                         the time an answer from the server takes does not count)\n"
        "  advance [N]            N times: wait until the line has finished playing, tap the stage\n"
        "  choose TEXT            pick the open choice's option whose text contains TEXT\n"
        "A SELECTOR is kind=NAME (as dump prints it), tag=N, text=TEXT (a label containing TEXT)\n"
        "or picture=PATH (a sprite whose picture path ends with PATH). TEXT is the rest of the\n"
        "line, spaces included, without quotes.\n"
        "Coordinates are frame points with the origin at the BOTTOM LEFT (y up), as in dump.\n"
        "Relative file names in a script are relative to the script's folder.\n"
        "A failed expectation, or a wait that runs out of time, ends the run with status 1 and\n"
        "the reason.");
    o.packageDir = EBRIN_DEFAULT_PACKAGE;
    o.dataDir = defaultDataDir();
    std::string size = "1136x640";
    cli.add_option("--package", o.packageDir, "The novel package folder")->capture_default_str()->check(CLI::ExistingDirectory);
    cli.add_option("--data-dir", o.dataDir, "Folder of the settings and the embedded server's data")->capture_default_str();
    cli.add_option("--api-url", o.apiUrl, "API server base URL (default: the embedded server)");
    cli.add_option("--size", size, "Frame size in points, WxH (e.g. 1024x768, 960x640)")->capture_default_str();
    cli.add_flag("--fullscreen", o.fullscreen, "Fill the screen (the frame keeps its size, letterboxed)");
    cli.add_flag("--headless", o.headless, "No window: draw offscreen with the software renderer");
    auto* scriptOption =
        cli.add_option("--script", o.script, "Play a script on the virtual clock, then exit")->check(CLI::ExistingFile);
    cli.add_option("--coverage", o.coverage, "Write the lines and options the scripted run reaches to FILE (JSON)")
        ->needs(scriptOption);
    cli.add_option("--lang", o.lang, "Starting language")->check(CLI::IsMember(localeCodes()));
    cli.add_option("--log-level", o.logLevel, "debug, info, warning, error or none")->capture_default_str();
    cli.add_option("--log-file", o.logFile, "Also write the log to this file");
    cli.add_option("--scene", o.scene, "Start in a registered scene instead of the title screen (title, novel, album, webview)");
    cli.add_flag("--dev-menu", o.devMenu, "Start on the developer's scene menu");
    cli.add_option("--roulette-start", o.rouletteStart,
                   "Start the login roulette's spin at segment N instead of at random, so that its "
                   "payout is known (for scripted runs)")
        ->check(CLI::Range(0, 11));

    CLI::App* lint = cli.add_subcommand(
        "lint", "Check a package without a window: file:line: error|warning: message; status 1 on an error");
    lint->footer("");
    lint->add_option("--package", o.packageDir, "The novel package folder")->capture_default_str()->check(CLI::ExistingDirectory);
    std::string lintLang;
    bool everyLang = false;
    std::string lintFormat = "text";
    auto* langOption = lint->add_option("--lang", lintLang, "The language to check (default: en)")
                           ->check(CLI::IsMember(localeCodes()));
    lint->add_flag("--all-langs", everyLang, "Check every language")->excludes(langOption);
    lint->add_option("--format", lintFormat, "text or json")->capture_default_str()->check(CLI::IsMember({"text", "json"}));
    CLI::App* coverage = cli.add_subcommand(
        "coverage", "Merge the --coverage files of runs; print the lines and options reached, per scenario");
    coverage->footer("");
    coverage->add_option("files", o.routeFiles, "Route files of runs")->required()->check(CLI::ExistingFile);
    auto* coveragePackage = coverage->add_option("--package", o.packageDir,
                                                 "The novel package (default: the one the runs name)")
                                ->check(CLI::ExistingDirectory);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help ends the run at once with status 0; anything else the parser
        // refuses is a usage error like a malformed --size, status 2, whichever
        // command it was given to.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return cli.exit(e);
        const std::string command = lint->parsed() ? "ebrin lint" : coverage->parsed() ? "ebrin coverage" : "ebrin";
        std::fprintf(stderr, "%s: %s\nRun %s --help for its options.\n", command.c_str(), e.what(), command.c_str());
        return 2;
    }
    if (coverage->parsed()) {
        o.tool = "coverage";
        o.packageGiven = coveragePackage->count() > 0;
        return -1;
    }
    if (lint->parsed()) {
        o.tool = "lint";
        o.lintJson = lintFormat == "json";
        if (everyLang) {
            o.lintLangs = localeCodes();
        } else if (!lintLang.empty()) {
            o.lintLangs = {lintLang};
        }
        return -1;
    }
    int w = 0, h = 0;
    char x = 0, rest = 0;
    if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') ||
        !WindowPlacement::isUsableSize(w, h)) {
        std::fprintf(stderr, "ebrin: --size must be WIDTHxHEIGHT, e.g. 1136x640 (got \"%s\")\n", size.c_str());
        return 2;
    }
    o.width = w;
    o.height = h;
    o.sizeGiven = cli.get_option("--size")->count() > 0;
    LogLevel level;
    if (!parseLogLevel(o.logLevel, &level)) {
        std::fprintf(stderr, "ebrin: unknown --log-level \"%s\"\n", o.logLevel.c_str());
        return 2;
    }
    return -1;
}

int run(const Options& o) {
    LogLevel level = LogLevel::Info;
    parseLogLevel(o.logLevel, &level);
    setLogLevel(level);
    if (!o.logFile.empty() && !setLogFile(o.logFile)) {
        std::fprintf(stderr, "ebrin: cannot write the log file %s\n", o.logFile.c_str());
        return 1;
    }
    // The script's expectations read every line logged from the start.
    std::unique_ptr<LogCapture> logs;
    Script script;
    if (!o.script.empty()) {
        logs = std::make_unique<LogCapture>();
        std::string error;
        if (!script.load(o.script, &error)) {
            std::fprintf(stderr, "ebrin: %s\n", error.c_str());
            return 2;
        }
    }

    FileUtils* files = FileUtils::getInstance();
    files->setSearchPaths({o.packageDir});
    files->setWritablePath(o.dataDir);
    if (!files->ensureWritablePath()) {
        std::fprintf(stderr, "ebrin: cannot create the data folder %s\n", o.dataDir.c_str());
        return 1;
    }
    // The settings of this data folder, also when an earlier run in this process used another.
    // A broken store is moved aside; what it still holds is copied over, the
    // per-install secret and the saved place before the rest.
    if (!SettingsStore::getInstance()->open(o.dataDir + "/settings.db", {keys::kSecretKey, keys::kAutoSave})) {
        std::fprintf(stderr, "ebrin: cannot open the settings in %s\n", o.dataDir.c_str());
        return 1;
    }
    // The codes --lang accepts are the languages' locale codes ("zh-CN", …).
    if (Lang lang; langOfLocaleCode(o.lang, &lang)) Babel::getInstance()->setLanguage(lang);
    RouletteLayer::fixStartIndex(o.rouletteStart);
    FontLibrary& fonts = FontLibrary::getInstance();
    if (isDirectory(o.packageDir + "/fonts")) fonts.addFontDirectory(o.packageDir + "/fonts");
    fonts.setLanguage(langToLocale(Babel::getInstance()->getCurrentLanguage()));

    // The API server: the one named on the command line, else the one the
    // build names, else our own on a free loopback port. Each run starts from
    // the built-in value, so that no earlier run's server is taken over.
    BuildSettings::reset();
    if (!o.apiUrl.empty()) BuildSettings::setApiBaseUrl(o.apiUrl);
    server::EmbeddedServer embedded;
    // Our own server opens its database while the window opens; nothing asks
    // it anything before the application launches.
    std::future<std::string> embeddedUrl;
    if (BuildSettings::apiBaseUrl().empty()) {
        server::EmbeddedServer::Options so;
        so.database = o.dataDir + "/server.db";
        so.staticDir = o.packageDir + "/lineup";
        so.seedFile = o.packageDir + "/seed.json";
        so.projectId = BuildSettings::projectId();
        so.log = [](const std::string& line) { logDebug("server: %s", line.c_str()); };
        so.warn = [](const std::string& line) { logWarning("server: %s", line.c_str()); };
        embeddedUrl = std::async(std::launch::async, [&embedded, so] { return embedded.start(so); });
    }

    // Nobody listens to a headless run: the sound goes to SDL's silent
    // driver, unless the environment names one.
    if (o.headless && std::getenv("SDL_AUDIODRIVER") == nullptr) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");

    RenderOptions ro;
    ro.width = o.width;
    ro.height = o.height;
    ro.headless = o.headless;
    ro.fullscreen = o.fullscreen;
    ro.title = novelTitle();
    if (!o.headless) WindowPlacement::restore(ro, !o.sizeGiven);
    std::string error;
    std::unique_ptr<SdlRenderer> renderer = SdlRenderer::create(ro, &error);
    if (!renderer) {
        std::fprintf(stderr, "ebrin: %s\n", error.c_str());
        return 1;
    }
    if (SDL_Window* window = renderer->window()) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        logDebug("window: \"%s\" %dx%d", SDL_GetWindowTitle(window), w, h);
    }
    if (embeddedUrl.valid()) {
        try {
            BuildSettings::setApiBaseUrl(embeddedUrl.get());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "ebrin: cannot start the embedded API server: %s\n", e.what());
            return 1;
        }
        log("API server: %s (embedded)", BuildSettings::apiBaseUrl().c_str());
    } else {
        log("API server: %s", BuildSettings::apiBaseUrl().c_str());
    }

#if defined(EBRIN_PLATFORM_DESKTOP)
    // A headless or scripted run has nobody to show a page to: it names the page
    // in the log instead (without the query, which may carry the reader's secret).
    if (o.headless || !o.script.empty()) {
        platform::desktop::setUrlOpener([](const std::string& url) {
            log("web view: %s", url.substr(0, url.find('?')).c_str());
            return true;
        });
    }
#endif

    int status = 0;
    {
        // The engine goes down before the renderer, also when a scene throws.
        struct Teardown {
            server::EmbeddedServer& server;
            ~Teardown() {
#if defined(EBRIN_PLATFORM_DESKTOP)
                platform::desktop::setUrlOpener(nullptr);
#endif
                Director::getInstance()->setRenderer(nullptr);
                // Requests in flight are aborted; none of their handlers may outlive the scenes.
                HttpClient::destroyInstance();
                // After the client: an idle kept-alive connection would hold the server's stop.
                server.stop();
                Director::destroyInstance();
                engine::AudioEngine::destroyInstance();
                TextureCache::getInstance().removeAllTextures();
                resetCore();
            }
        } teardown{embedded};
        Director* director = Director::getInstance();
        director->setFrameSize(Size(static_cast<float>(o.width), static_cast<float>(o.height)));
        director->setRenderer(renderer.get());
        const bool virtualTime = !o.script.empty();
        if (virtualTime)
            director->setClock(std::make_unique<VirtualClock>());
        else
            director->setClock(std::make_unique<RealClock>());

        // Before the first scene: its first line is part of the route.
        std::unique_ptr<coverage::RouteRecorder> route;
        if (!o.coverage.empty()) {
            route = std::make_unique<coverage::RouteRecorder>(o.coverage, o.packageDir);
            if (!route->write()) {
                std::fprintf(stderr, "ebrin: cannot write the coverage file %s\n", o.coverage.c_str());
                return 1;
            }
        }
        // In a window the sound device opens beside the first frames (without a
        // sound card SDL takes up to a tenth of a second to give up on ALSA).
        // Scripted runs open it at first use, so that every run sounds the same.
        if (!o.headless && !virtualTime) engine::AudioEngine::openInBackground(*director->getScheduler());

        ReaderApplication app(o);
        Device device;
        WindowPlacement placement;
        placement.track(renderer->window());
        if (SDL_Window* window = renderer->window()) {
            device.setWindowKeys([window](const engine::KeyEvent& key) {
                if (!isFullScreenKey(key)) return false;
                if (!key.repeat) WindowPlacement::toggleFullScreen(window);
                return true;
            });
        }
        if (!app.applicationDidFinishLaunching()) {
            status = 1;
        } else if (virtualTime) {
            device.frame();  // the first scene on stage before the first command
            script.setStopRequest([] { return quitRequested(); });
            status = script.run(device, *renderer, *logs, &error);
            if (status != 0) std::fprintf(stderr, "ebrin: %s\n", error.c_str());
        } else if (o.headless) {
            // Nothing to show and nothing to read input from: run until the
            // program ends itself or is asked to stop. The resume snapshot is
            // whole at every frame's end, so stopping between frames keeps it.
            while (!director->isEnded()) {
                if (quitRequested()) {
                    log("stopping: asked to by a signal");
                    director->end();
                }
                device.frame();
            }
        } else {
            openAccelerometer();
            status = windowLoop(*renderer, device, app, placement);
        }
        // The window as it is now, unless full screen hides its own size.
        placement.track(renderer->window());
        placement.save();
    }
    renderer.reset();
    return status;
}

int main(int argc, const char* const* argv) {
    try {
        Options options;
        const int stop = parseOptions(argc, argv, options);
        if (stop >= 0) return stop;
        if (options.tool == "lint") return lint::run({options.packageDir, options.lintLangs, options.lintJson});
        if (options.tool == "coverage")
            return coverage::run({options.routeFiles, options.packageGiven ? options.packageDir : "",
                                  options.packageDir});
        return run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ebrin: %s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "ebrin: stopped by an unknown error\n");
        return 1;
    }
}

}  // namespace ebrin::app
