// peoplewheel: the game in a window, headless (tests, benchmarks, the autoplay bot), and the `prefs`
// tool for the settings store. See Options.cpp for the command line.
//
// SIGTERM and SIGINT are a quit, as closing the window is: the frame in progress ends, the quit-time
// saves run, and the program exits 0. A second such signal while quitting ends the program at once.
#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "app/AutoPlayer.h"
#include "app/HeadlessStats.h"
#include "app/Options.h"
#include "app/Prefs.h"
#include "app/ReplaySession.h"
#include "content/Boot.h"
#include "content/GeneratedLevel.h"
#include "content/IconScene.h"
#include "content/PresentationTestScene.h"
#include "game/MainController.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/input/ScriptedInput.h"
#include "platform/present/Present.h"
#include "platform/present/StartTrace.h"
#include "platform/replay/Player.h"
#include "platform/replay/Recorder.h"
#include "platform/replay/Replay.h"
#include "platform/services/AdMediation.h"
#include "platform/services/UserInput.h"
#include "platform/storage/DataFolderLock.h"

namespace {

const auto gProcessStart = std::chrono::steady_clock::now();

volatile std::sig_atomic_t gQuitSignal = 0;

extern "C" void OnQuitSignal(int sig) {
    if (gQuitSignal != 0) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    gQuitSignal = sig;
}

void QuitOnSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT})
        sigaction(sig, &action, nullptr);
}

// Whether a level of the game scene is running (from the run's start to its end). The scene's
// controller is looked up again only after a scene change.
class LevelWatch {
public:
    LevelWatch() {
        engine::SceneManager::ActiveSceneChanged().Subscribe(
            [this](const std::string&, const std::string&) { lookAgain_ = true; });
    }
    bool Running() {
        if (!controller_ && lookAgain_) {
            controller_ = engine::SceneObject::FindFirst<MainController>();
            lookAgain_ = !controller_;
        }
        const MainController* c = controller_.get();
        return c && c->isGame;
    }

private:
    engine::Ref<MainController> controller_;
    bool lookAgain_ = true;
};

int Run(int argc, char** argv) {
    present::MarkStart("main");
    std::string error;
    auto opts = app::ParseOptions(argc, argv, error);
    if (!opts) {
        std::fprintf(stderr, "peoplewheel: %s\n%s", error.c_str(), app::Usage());
        return 2;
    }
    if (opts->help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    // ---- replays: a replay brings its own options, and plays into a data folder of its own ----
    std::optional<engine::Replay> replayed;
    std::string replayDataDir;
    if (!opts->replay.empty()) {
        engine::ReplayFile::Problem problem = engine::ReplayFile::Problem::None;
        replayed = engine::ReplayFile::Load(opts->replay, error, problem);
        if (replayed && !app::ApplySession(replayed->session, *opts, error)) {
            replayed.reset();
            problem = engine::ReplayFile::Problem::Damaged;
        }
        if (!replayed) {
            const char* what = problem == engine::ReplayFile::Problem::OtherVersion ? "cannot be played here"
                               : problem == engine::ReplayFile::Problem::Damaged    ? "is a damaged replay"
                                                                                    : "cannot be read";
            std::fprintf(stderr, "peoplewheel: %s %s: %s\n", opts->replay.c_str(), what, error.c_str());
            return 2;
        }
        opts->seed = replayed->seed;
        const auto folder = app::ReplayDataDir(opts->dataDir, error);
        if (!folder) {
            std::fprintf(stderr, "peoplewheel: %s\n", error.c_str());
            return 1;
        }
        replayDataDir = folder->string();
        if (opts->dataDir.empty())
            std::fprintf(stderr, "peoplewheel: replaying in %s\n", replayDataDir.c_str());
    }
    const std::string dataDir = !replayDataDir.empty()  ? replayDataDir
                                : opts->dataDir.empty() ? app::DefaultDataDir()
                                                        : opts->dataDir;
    if (opts->prefs) return app::RunPrefs(dataDir, opts->prefsArgs);
    // The window's graphics driver loads while the game starts up.
    if (!opts->headless) present::PrefetchGraphicsDriver();
    // The terminal shows warnings and errors; the log file keeps every line.
    engine::SetLogStderrLevel(engine::LogLevel::Warning);

    std::optional<engine::ScriptedInput> script;
    if (!opts->script.empty()) {
        script = engine::ScriptedInput::Load(opts->script, error);
        if (!script) {
            std::fprintf(stderr, "peoplewheel: %s: %s\n", opts->script.c_str(), error.c_str());
            return 2;
        }
    }

    // The game holds the data folder for its whole life: without a folder, or with the folder's lock
    // held by another process or not to be had, it stops here, before anything is played.
    if (!app::UsableDataDir(dataDir, error)) {
        std::fprintf(stderr, "peoplewheel: %s\n", error.c_str());
        return 1;
    }
    engine::DataFolderLock lock;
    if (lock.Acquire(dataDir, error) != engine::DataFolderLock::Result::Held) {
        std::fprintf(stderr, "peoplewheel: %s\n", error.c_str());
        return 1;
    }
    QuitOnSignals();

    // The local ad network answers as --ads says.
    engine::AdMediation::SetScript(opts->ads);

    engine::Application::SetDebugBuild(opts->debug);
    // Whether consent rules apply, as the ad mediation service will report it (else its configured state).
    if (opts->consentRegion) engine::AdMediation::SetConsentDialogState(*opts->consentRegion);

    content::BootOptions boot;
    boot.dataDir = dataDir;
    // The seed is chosen here, as the boot would choose it, so that a recording can name it.
    boot.seeded = true;
    boot.seed = opts->seed.value_or(
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const bool windowed = !opts->headless;
    boot.realClock = windowed && opts->screenshot.empty();
    if (opts->generatedLevels) content::SetLevelSource(content::LevelSource::Generated);

    // ---- replays: every session but a replay is recorded (its last level is kept in the data folder,
    // the whole of it in --record's file); a replay is played ----
    std::optional<engine::Recorder> recorder;
    std::optional<engine::Player> player;
    if (replayed) {
        player.emplace(*replayed);
        boot.makeClock = [&] { return player->MakeClock(); };
    } else {
        engine::Replay header;
        header.version = engine::Application::version();
        header.session = app::SessionOf(*opts);
        header.seed = boot.seed;
        header.window = windowed;
        header.autoClose = !windowed;
        recorder.emplace(std::move(header));
        if (opts->record.empty()) recorder->SetLimit(app::LastLevelReplay::kMaxBytes);
        if (boot.realClock) boot.makeClock = [&] { return recorder->MakeRealClock(); };
    }
    if (windowed) present::MarkStart("booting");
    content::Boot(boot);
    if (windowed) present::MarkStart("booted");
    std::optional<app::LastLevelReplay> lastLevel;
    if (recorder) {
        recorder->Start();
        lastLevel.emplace(*recorder, dataDir);
    }
    if (player) {
        player->Start();
        engine::AdMediation::SetAutoClose(player->replay().autoClose);
        // A session recorded in a window had its first scene built before the first frame.
        if (player->replay().window && opts->headless) engine::Engine::Get().LoadQueuedScene();
    }

    std::optional<app::AutoPlayer> bot;
    if (opts->autoplay) {
        bot.emplace(opts->levels, opts->autoplayConsent);
        bot->buysUpgrades = opts->autoplayUpgrades;
        // The human profile's noise repeats with --seed (without one, it is as random as the game).
        bot->SetProfile(opts->autoplayProfile, opts->seed.value_or(std::random_device{}()));
    }
    auto beforeFrame = [&] {
        if (lastLevel) lastLevel->BeforeFrame();
        if (player) {
            // The window turns its ads' auto close off; the recording says how they closed.
            engine::AdMediation::SetAutoClose(player->replay().autoClose);
            player->BeforeFrame();
        }
        if (script)
            for (const engine::ScriptAction& a : script->Take(engine::Time::frame() + 1))
                engine::UserInput::Deliver(engine::UserInput::FromScript(a));
        if (bot) bot->BeforeFrame();
    };
    auto finished = [&] { return (bot && bot->Done()) || gQuitSignal != 0 || (player && player->Done()); };

    // PEOPLEWHEEL_TEST_SCENE=1 shows the renderer's test scene (400 objects, 40 running figures).
    if (const char* scene = std::getenv("PEOPLEWHEEL_TEST_SCENE");
        windowed && scene && std::string(scene) == "1") {
        content::RegisterPresentationTestScene();
        engine::SceneManager::LoadScene("PresentationTest");
    }
    // PEOPLEWHEEL_TEST_SCENE=icon shows the wheel posed for the game's icons (scripts/make-icons).
    if (const char* scene = std::getenv("PEOPLEWHEEL_TEST_SCENE");
        windowed && scene && std::string(scene) == "icon") {
        content::RegisterIconScene();
        engine::SceneManager::LoadScene("IconPose");
    }

    int rc = -1;
    if (windowed) {
        present::WindowOptions w;
        w.width = opts->windowWidth;
        w.height = opts->windowHeight;
        w.renderScale = opts->renderScale;
        w.screenshot = opts->screenshot;
        w.frames = opts->frames;
        w.stats = opts->stats;
        // A replay in a window keeps the pace of a played game, unless it only takes a picture.
        w.virtualClock = player ? !opts->screenshot.empty() : !boot.realClock;
        w.loadSceneFirst = !player || player->replay().window;
        w.beforeFrame = beforeFrame;
        w.shouldStop = finished;
        // A replay opens no web pages (its presses on links are logged).
        if (!player) engine::Application::urlOpener = engine::Application::OpenWithDesktop;
        rc = present::RunWindowed(w);
        if (rc < 0) {
            // Nothing to show the game on: say so at once rather than play where nobody can see.
            std::fprintf(stderr,
                         "peoplewheel: no window could be opened (no display, or no OpenGL 3.3; see the "
                         "log above); run with --headless to play without one\n");
            content::Shutdown();
            return 1;
        }
    } else {
        app::HeadlessStats stats(gProcessStart);
        LevelWatch level;
        for (long long f = 0; opts->frames < 0 || f < opts->frames; ++f) {
            if (finished()) break;
            const bool running = level.Running();
            stats.BeginFrame();
            beforeFrame();
            engine::Engine::Get().Frame();
            stats.EndFrame(engine::Time::unscaledDelta(), running);
        }
        if (opts->stats) std::printf("%s\n", stats.Report(engine::Time::unscaledNow()).c_str());
        rc = 0;
    }
    if (bot && bot->Stuck()) rc = 1;
    const long long framesRun = engine::Time::frame();
    if (player) {
        if (player->StoppedEarly())
            std::fprintf(stderr, "peoplewheel: the replay stopped at frame %lld of %lld\n", framesRun,
                         player->replay().frames);
        player->End();
    }
    content::Shutdown();
    if (recorder) {
        recorder->Stop();
        lastLevel->Quit(framesRun);
        if (!opts->record.empty() && !recorder->Write(opts->record, 0, framesRun, true, error)) {
            std::fprintf(stderr, "peoplewheel: --record: %s\n", error.c_str());
            rc = 1;
        }
    }
    if (player) {
        player->Finish();
        player->Stop();
        if (!player->divergence().empty()) {
            std::fprintf(stderr, "peoplewheel: the replay took another path than the recording (%s)\n",
                         player->divergence().c_str());
            rc = 1;
        }
    }
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    // What nothing inside caught (no memory, say) ends the program with a message, not an abort.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "peoplewheel: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "peoplewheel: stopped by an unknown error\n");
    }
    return 1;
}
