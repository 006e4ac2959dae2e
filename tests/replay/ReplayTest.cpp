// Replays: a session played as in a window (real-clock frames of uneven length, pointer drags, a key
// press, a purchase, a rewarded ad closed by its button, offline income, a remote configuration value)
// is recorded and played back by the program to the same analytics record and store; an autoplayed
// session replays to the same JSON lines; damaged and foreign replay files are refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/ReplaySession.h"
#include "content/Boot.h"
#include "game/PassiveIncomeController.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Version.h"
#include "platform/engine/WallClock.h"
#include "platform/input/Pointer.h"
#include "platform/replay/Recorder.h"
#include "platform/services/AdMediation.h"
#include "platform/services/UserInput.h"
#include "platform/storage/Settings.h"
#include "platform/ui/UIRect.h"
#include "support/HeadlessGame.h"

// Records game sessions and plays them back in a second process, then checks that both runs leave
// the same analytics file, the same stored settings or the same printed lines. The windowed
// session is recorded inside the test by driving the engine's hooks frame by frame; autoplayed
// ones are recorded by the program itself. Playbacks start the program as a child working in the
// test's temporary folder, so relative file names in its arguments resolve there. The parser tests
// start from one small valid replay and spoil one place of its text at a time, so they depend on
// its exact wording.
extern char** environ;
namespace fs = std::filesystem;
using namespace engine;

namespace {

// Binary mode keeps the bytes as they are, so files can be compared exactly. A file that cannot be
// opened reads as empty text, without an error.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The code stays -1 when the program could not be started. Otherwise it is the exit status, or 128
// plus the signal number when a signal ended it: an abort (signal 6) gives 134.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// Runs the program with `args` in the folder `cwd`.
Outcome Program(const std::vector<std::string>& args, const fs::path& cwd) {
    std::vector<std::string> all{PEOPLEWHEEL};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers look into the strings of `all`, which must not change until the child has
    // started. The extra place is for the null pointer that ends an argument list.
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path out = cwd / ".stdout", err = cwd / ".stderr";
    // The actions run in the child in the order they are added: first the change of folder, then
    // the three streams. Output goes to files, not pipes, so a talkative child cannot block on a
    // full pipe while the parent sits in waitpid.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    // Standard input is empty, so a read by the program ends at once and does not wait for a
    // terminal.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Outcome r;
    // posix_spawn returns an error number, not -1 with errno; zero means the child exists and has
    // to be waited for.
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = Slurp(out);
    r.err = Slurp(err);
    // Both files go away before the caller looks at the folder: the autoplay test lists it and
    // expects to find only what the program left.
    fs::remove(out);
    fs::remove(err);
    return r;
}

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override { dir = MakeTempDir("pw-replay"); }
    void TearDown() override {
        // With an error code given, a failed clean-up does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// The window position of an active object's centre, or nothing.
std::optional<Vec2> Centre(const std::string& name) {
    SceneObject* o = SceneObject::FindByName(name);
    // An object that is missing, inactive or without a UIRect gives no position, so callers can
    // ask every frame until a button turns up.
    auto* r = o && o->IsActive() ? o->GetComponent<UIRect>() : nullptr;
    if (!r) return std::nullopt;
    // Layouts are in reference pixels while the pointer calls take window positions, hence the
    // conversion.
    return PointerDispatcher::ReferenceToWindow(r->ReferenceRect().center());
}

// Plays a session as the window would deliver it, recorded into `file`.
void PlayWindowedSession(const fs::path& data, const fs::path& file) {
    app::Options options;
    options.consentRegion = engine::ConsentDialogState::DoesNotApply;
    Replay header;
    header.version = kVersion;
    header.session = app::SessionOf(options);
    // The header has to agree with what is set by hand further down: the same seed goes to the
    // boot, and `autoClose` false matches the ads being told to wait for their button. A
    // difference would make the playback start from other conditions than the session had.
    header.seed = 11;
    header.window = true;
    header.autoClose = false;
    Recorder recorder(header);

    // What main does before the boot, for these options.
    AdMediation::SetScript(AdNetworkScript{});
    Application::SetDebugBuild(false);
    AdMediation::SetConsentDialogState(ConsentDialogState::DoesNotApply);
    // The real clock's frames, uneven: 4 to 28 ms a reading.
    long long ticks = 0, reading = 0;
    content::BootOptions boot;
    boot.dataDir = data;
    boot.seeded = true;
    boot.seed = header.seed;
    boot.logToFile = false;
    boot.makeClock = [&] {
        // Each reading advances the time by 4 ms plus 0 to 24 ms. The first adds 7919 % 25 = 19,
        // so 23 ms; the second 15838 % 25 = 13, so 17 ms; the third 7, so 11 ms. The counters are
        // locals of this function and outlive the clock, which is used only until the shutdown
        // below.
        return recorder.MakeRealClock(
            [&] { return ticks += 4'000'000 + (++reading * 7919 % 25) * 1'000'000; });
    };
    content::Boot(boot);
    recorder.Start();

    // The window opens: its view's size, ads that wait for their close button, the first scene built.
    UserInput::ScreenSize(720, 1280);
    AdMediation::SetAutoClose(false);
    Engine& engine = Engine::Get();
    engine.LoadQueuedScene();

    int adsClosed = 0;
    long long resultAt = 0;
    bool bought = false;
    // Every action hangs on the frame number, the scene's name or a flag, never on real time, so
    // the session runs the same way each time.
    engine.pollInput = [&] {
        const long long f = Time::frame();
        const std::string scene = Scene::Active() ? Scene::Active()->name() : "";
        if (f == 20 || f == 26) UserInput::KeyPress(Key::Escape); // pause, then go on
        // Waits until the pause of frames 20 to 26 is over, then tries every frame until the
        // button is there. The flag keeps it to one purchase.
        if (scene == "Main" && !bought && f > 40) {
            if (auto at = Centre("UpgradeUnitsButton")) {
                UserInput::Press(*at);
                UserInput::Release();
                bought = true;
            }
        }
        // The run: a press on the play area, then drags from side to side.
        if (scene == "Main" && f == 80) UserInput::Press({360, 900});
        // The finger swings between x = 160 and x = 560 around the middle of the 720 wide view,
        // one full swing in about 126 frames (2 pi / 0.05). Moves stop when the scene is no longer
        // Main.
        if (scene == "Main" && f > 80 && f < 900) UserInput::Move({360 + 200 * std::sin(f * 0.05f), 900});
        if (scene == "Main" && f == 900) UserInput::Release();
        // Zero means no result yet; only the first frame in a result scene is kept, so the button
        // press below has a fixed frame to count from.
        if ((scene == "Win" || scene == "Lose") && resultAt == 0) resultAt = f;
        // One single frame, 90 after the result appeared. The names are tried in order and only
        // the first button that is active gets the tap.
        if (resultAt > 0 && f == resultAt + 90 && !AdMediation::IsFullscreenAdOnScreen())
            for (const char* b :
                 {"ExtraRewardButton", "SkipLevelButton", "BaseRewardButton", "ContinueButton"})
                if (auto at = Centre(b)) {
                    UserInput::Press(*at);
                    UserInput::Release();
                    break;
                }
    };
    // The ad's close button, pressed where the window draws it.
    engine.render = [&] {
        // The close button is pressed only once the ad offers it. This hook takes the place of the
        // window's drawing, so the press comes in the drawing part of a frame and not with the
        // polled input.
        if (auto ad = AdMediation::FullscreenAd(); ad && ad->closeOffered) {
            UserInput::AdClose();
            ++adsClosed;
        }
    };
    // Ends when the game is back in Main after a result and an ad has been closed. The cap of 6000
    // frames turns a game that gets stuck into a failed check below instead of an endless test.
    for (int i = 0; i < 6000 && !(resultAt > 0 && Scene::Active()->name() == "Main" && adsClosed > 0); ++i)
        engine.Frame();
    engine.RunFrames(30);
    ASSERT_GT(resultAt, 0) << "the level did not end";
    EXPECT_TRUE(bought);
    EXPECT_GT(adsClosed, 0) << "no ad was closed by its button";
    // The frame count is taken before the shutdown, while the recorder is stopped after it, so
    // what the shutdown itself does still falls within the recording.
    const long long frames = Time::frame();
    content::Shutdown();
    recorder.Stop();
    std::string error;
    ASSERT_TRUE(recorder.Write(file, 0, frames, true, error)) << error;
}

} // namespace

TEST_F(ReplayTest, AWindowedSessionPlaysBackToTheSameRecordAndStore) {
    const fs::path played = dir / "played", replayed = dir / "replayed", file = dir / "session.replay";
    fs::create_directories(played);
    // Offline income is due (two hours away at income level 1), and the remote configuration has a value.
    Settings::Close();
    // The starting store is written before the boot and only into the first folder. The playback
    // begins with an empty folder, so equal results mean the recording carried these values.
    Settings::Open(played / "settings.db");
    Settings::SetInt(keys::kUpIncomeLevel, 1);
    Settings::SetInt(keys::kMoney, 400);
    Settings::SetInt(keys::kIsPatchForCurrentCoinForUser, 1);
    // 600'000'000 ticks make a minute, so 120 minutes are 72'000'000'000 ticks. That does not fit
    // in 32 bits, hence the LL.
    Settings::SetString(keys::kIncomeTime,
                        std::to_string(PassiveIncomeController::NowTicks() - 120LL * 600'000'000LL));
    Settings::Close();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // boot can read it.
    std::ofstream(played / "remote_config.json") << R"({"int_ad_delay_android": 40})";

    PlayWindowedSession(played, file);
    const std::string text = Slurp(file);
    // Each record starts a line with its letter, hence the leading line breaks. Finding them shows
    // the session really used the clocks, the remote answer, an ad and its button, a key and a
    // drag; without that, an equal playback would prove little.
    for (const char* record : {"\nc ", "\nw ", "\nr ", "\na [\"show\"", "\"ad-close\"]", "\"key\",\"Escape\"",
                               "\"move\",", "\ne "})
        EXPECT_NE(text.find(record), std::string::npos) << "no " << record << " in the recording";

    const Outcome r =
        Program({"--headless", "--replay", file.string(), "--data-dir", replayed.string()}, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Slurp(replayed / "analytics.jsonl"), Slurp(played / "analytics.jsonl"));
    EXPECT_NE(Slurp(played / "analytics.jsonl").find("OfflineEarnings"), std::string::npos);
    // The stores are compared as the program lists them, by content and not by the bytes of the
    // database files.
    const Outcome a = Program({"prefs", "list", "--data-dir", played.string()}, dir);
    const Outcome b = Program({"prefs", "list", "--data-dir", replayed.string()}, dir);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("int_ad_delay"), std::string::npos);
    // Nothing was read from the replay's own data folder: the remote value came from the recording.
    EXPECT_FALSE(fs::exists(replayed / "remote_config.json"));
}

TEST_F(ReplayTest, AnAutoplayedSessionPlaysBackToTheSameLines) {
    // The real time a run took differs from run to run, so that field is cut out before lines are
    // compared.
    const auto noWall = [](const std::string& s) {
        return std::regex_replace(s, std::regex(R"("wall_seconds": [0-9.]+)"), "");
    };
    const Outcome rec =
        Program({"--headless", "--autoplay", "--levels", "3", "--seed", "4", "--ads",
                 "reward-close,close,display-fail", "--data-dir", "a", "--record", "s.replay"},
                dir);
    ASSERT_EQ(rec.code, 0) << rec.err;
    const Outcome play = Program({"--headless", "--replay", "s.replay", "--data-dir", "b"}, dir);
    ASSERT_EQ(play.code, 0) << play.err;
    EXPECT_EQ(noWall(play.out), noWall(rec.out));
    EXPECT_EQ(Slurp(dir / "b" / "analytics.jsonl"), Slurp(dir / "a" / "analytics.jsonl"));
    // The game kept its last level's replay, which plays too.
    ASSERT_TRUE(fs::exists(dir / "a" / app::LastLevelReplay::kFileName));
    const Outcome last = Program({"--headless", "--replay", "a/last-level.replay", "--data-dir", "c"}, dir);
    EXPECT_EQ(last.code, 0) << last.err;
    // The kept replay must print the same lines as the whole three-level session.
    EXPECT_EQ(noWall(last.out), noWall(rec.out));
    // Without a data folder a replay plays in a new one, and says where; it writes nowhere else.
    const Outcome temp = Program({"--headless", "--replay", "s.replay"}, dir);
    EXPECT_EQ(temp.code, 0) << temp.err;
    // The match points into `temp.err`, which has to stay alive and unchanged while `where` is
    // used. The pattern takes the path up to the first white space.
    std::smatch where;
    ASSERT_TRUE(std::regex_search(temp.err, where, std::regex("replaying in (\\S+)"))) << temp.err;
    EXPECT_TRUE(fs::exists(fs::path(where[1].str()) / "settings.db"));
    // This folder lies outside the test's own, so TearDown would not remove it.
    fs::remove_all(where[1].str());
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir))
        left.push_back(e.path().filename().string());
    // A folder is listed in no particular order, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a", "b", "c", "s.replay"}));
}

TEST_F(ReplayTest, ARecordingDoesNotChangeWhatItRecords) {
    // Two runs with the same seed and options, differing only in the data folder and in whether a
    // recording is made.
    const Outcome plain =
        Program({"--headless", "--autoplay", "--levels", "2", "--seed", "9", "--data-dir", "a"}, dir);
    const Outcome recorded = Program({"--headless", "--autoplay", "--levels", "2", "--seed", "9",
                                      "--data-dir", "b", "--record", "r.replay"},
                                     dir);
    const auto noWall = [](const std::string& s) {
        return std::regex_replace(s, std::regex(R"("wall_seconds": [0-9.]+)"), "");
    };
    EXPECT_EQ(noWall(plain.out), noWall(recorded.out));
    EXPECT_EQ(Slurp(dir / "a" / "analytics.jsonl"), Slurp(dir / "b" / "analytics.jsonl"));
}

// ---- damaged and foreign replays ----

namespace {

// One store entry, one calendar reading and one action at frame 3 of 10. The cases below search
// its text for pieces such as "w 17", "i 3 b" and "e 10 quit", so changing a value here means
// changing them too.
std::string Good() {
    Replay r;
    r.version = kVersion;
    app::Options o;
    o.headless = true;
    r.session = app::SessionOf(o);
    r.seed = 3;
    r.store.push_back({"money", Settings::Type::Int, 5, 0, {}});
    r.wall.push_back(1'700'000'000'000'000'000LL);
    r.inputs.push_back({3, 'b', UserAction{}});
    r.frames = 10;
    r.quit = true;
    return ReplayFile::Serialize(r);
}

// Changes the first occurrence only. Text that is not found fails the test and comes back
// unchanged; EXPECT is used because ASSERT cannot stand in a function that returns a value.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

} // namespace

TEST(ReplayFileTest, ASoundFileReadsBackAsWritten) {
    std::string error;
    ReplayFile::Problem problem{};
    const auto r = ReplayFile::Parse(Good(), error, problem);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->seed, 3u);
    ASSERT_EQ(r->store.size(), 1u);
    EXPECT_EQ(r->store[0].intValue, 5);
    EXPECT_EQ(r->frames, 10);
    ASSERT_EQ(r->inputs.size(), 1u);
    EXPECT_EQ(r->inputs[0].frame, 3);
    // Keys and strings that are not UTF-8, and floats bit for bit, survive the round trip.
    Replay odd = *r;
    // The length 4 is given because the key holds a zero byte, where a plain C string would end.
    // The value is a lead byte of UTF-8 without its continuation byte.
    odd.store = {{std::string("k\xff\0y", 4), Settings::Type::String, 0, 0, "\xc3("},
                 {"nan", Settings::Type::Float, 0, std::bit_cast<float>(0x7fc00123u), {}}};
    const auto back = ReplayFile::Parse(ReplayFile::Serialize(odd), error, problem);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->store[0].key, std::string("k\xff\0y", 4));
    EXPECT_EQ(back->store[0].stringValue, "\xc3(");
    // A NaN is unequal even to itself, so the bits are compared. This also shows that the low
    // bits, 0x123, survive, which a plain "nan" in the text would lose.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back->store[1].floatValue), 0x7fc00123u);
}

TEST(ReplayFileTest, DamagedAndForeignFilesAreRefused) {
    const std::string good = Good();
    using P = ReplayFile::Problem;
    // `says` is a part of the message that must appear, so a case cannot pass by being refused for
    // some other reason.
    struct Case {
        const char* name;
        std::string text;
        P problem;
        const char* says;
    };
    // The last line, "e 10 quit" with its line end, is 10 characters. Cutting 10 removes it whole,
    // which reads as cut short; cutting 9 leaves a bare "e", which is no record; cutting 1 takes
    // only the line end. Among the others, 5000000000 is beyond a 32-bit int, and an action at
    // frame 30 lies past the end at frame 10.
    const Case cases[] = {
        {"empty", "", P::Damaged, "not a People Wheel replay"},
        {"another file", "hello\n", P::Damaged, "not a People Wheel replay"},
        {"another format", Replace(good, "peoplewheel-replay 1", "peoplewheel-replay 2"), P::OtherVersion,
         "another format"},
        {"another version", Replace(good, std::string("\"") + kVersion + "\"", "\"0.9.0\""), P::OtherVersion,
         "version 0.9.0"},
        {"header not JSON", Replace(good, "{\"autoClose\"", "{autoClose"), P::Damaged, "header"},
        {"header nested too deep",
         Replace(good, "\"session\":{",
                 "\"session\":{\"x\":" + std::string(40, '[') + std::string(40, ']') + ","),
         P::Damaged, "header"},
        {"cut short", good.substr(0, good.size() - 10), P::Damaged, "cut short"},
        {"cut in a line", good.substr(0, good.size() - 9), P::Damaged, "not a record"},
        {"no line end at the end", good.substr(0, good.size() - 1), P::Damaged, "cut short"},
        {"records after the end", good + "w 1\n", P::Damaged, "after the end"},
        {"unknown record", Replace(good, "w 17", "x 17"), P::Damaged, "unknown record"},
        {"calendar not a number", Replace(good, "w 17", "w x17"), P::Damaged, "calendar"},
        {"negative clock", Replace(good, "w 17", "c -5\nw 17"), P::Damaged, "clock"},
        {"clock overflows", Replace(good, "w 17", "c 4000000000000000000\nc 9\nw 17"), P::Damaged, "clock"},
        {"store entry of no type", Replace(good, "\"int\",5", "\"long\",5"), P::Damaged, "store entry"},
        {"store int too large", Replace(good, "\"int\",5", "\"int\",5000000000"), P::Damaged, "store entry"},
        {"unknown action", Replace(good, "[\"press\",0.0,0.0]", "[\"jump\"]"), P::Damaged, "user action"},
        {"pointer far away", Replace(good, "[\"press\",0.0,0.0]", "[\"press\",1e30,0]"), P::Damaged,
         "user action"},
        {"unknown key", Replace(good, "[\"press\",0.0,0.0]", "[\"key\",\"F13\"]"), P::Damaged, "user action"},
        {"action after the end", Replace(good, "i 3 b", "i 30 b"), P::Damaged, "after the end"},
        {"actions out of order",
         Replace(good, "i 3 b [\"press\",0.0,0.0]", "i 3 b [\"release\"]\ni 2 b [\"release\"]"), P::Damaged,
         "out of order"},
        {"unknown phase", Replace(good, "i 3 b", "i 3 q"), P::Damaged, "phase"},
        {"bad ad decision", Replace(good, "w 17", "a [\"load\",\"u\",true,0,\"maybe\"]\nw 17"), P::Damaged,
         "ad decision"},
        {"bad remote answer", Replace(good, "w 17", "r 2 {\"ok\":\"yes\"}\nw 17"), P::Damaged, "remote"},
        {"end of no kind", Replace(good, "e 10 quit", "e 10 stop"), P::Damaged, "neither"},
    };
    for (const Case& c : cases) {
        std::string error;
        // Starts as None, so a refusal that does not name its kind fails the comparison below.
        P problem = P::None;
        EXPECT_FALSE(ReplayFile::Parse(c.text, error, problem)) << c.name;
        EXPECT_EQ(problem, c.problem) << c.name << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(ReplayTest, TheProgramStopsOnABadReplayWithExitTwo) {
    std::ofstream(dir / "damaged.replay") << Good().substr(0, 40);
    std::ofstream(dir / "old.replay") << Replace(Good(), std::string("\"") + kVersion + "\"", "\"0.9.0\"");
    std::ofstream(dir / "options.replay") << Replace(Good(), "\"levels\":1", "\"levels\":0");
    fs::create_directories(dir / "folder.replay");
    const struct {
        const char* file;
        const char* says;
    } cases[] = {{"damaged.replay", "is a damaged replay"},
                 {"old.replay", "cannot be played here: recorded by version 0.9.0"},
                 {"options.replay", "is a damaged replay: the session's level count"},
                 {"folder.replay", "cannot be read: it is not a regular file"},
                 {"missing.replay", "cannot be read"}};
    for (const auto& c : cases) {
        const Outcome r = Program({"--headless", "--replay", c.file, "--data-dir", "d"}, dir);
        // Exit 2 stands for a replay that is refused before play. Exit 1, further down, is for a
        // sound replay that cannot be played in the given folder or leaves the recorded path.
        EXPECT_EQ(r.code, 2) << c.file;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.file << ": " << r.err;
    }
    // All cases named the same folder, so one check after the loop shows that none of the refusals
    // came after creating it.
    EXPECT_FALSE(fs::exists(dir / "d")) << "a refused replay made its data folder";
    // Game options do not go with a replay; a data folder that holds a game is not played into.
    EXPECT_EQ(Program({"--replay", "old.replay", "--seed", "3"}, dir).code, 2);
    std::ofstream(dir / "good.replay") << Good();
    fs::create_directories(dir / "game");
    // The empty file is enough: its presence alone marks the folder as holding a game.
    std::ofstream(dir / "game" / "settings.db") << "";
    const Outcome r = Program({"--headless", "--replay", "good.replay", "--data-dir", "game"}, dir);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("already holds a game"), std::string::npos) << r.err;
    // A sound file that does not hold what its game asks for (the remote configuration's answer): exit 1.
    const Outcome other = Program({"--headless", "--replay", "good.replay", "--data-dir", "fresh"}, dir);
    EXPECT_EQ(other.code, 1);
    EXPECT_NE(other.err.find("took another path than the recording"), std::string::npos) << other.err;
    // The good replay has no remote answer in it, so the game's request at frame 2 finds nothing
    // recorded and play stops there, before the action at frame 3.
    EXPECT_NE(other.err.find("frame 2: a remote configuration fetch"), std::string::npos) << other.err;
}

TEST(RecorderTest, ARecordStopsAtItsLimitAndStillReads) {
    Replay header;
    header.version = kVersion;
    header.session = app::SessionOf(app::Options{});
    Recorder recorder(header);
    // With lines of 22 characters ("w ", 19 digits and the line end), 45 fit in 1000 and fill 990,
    // while 200 readings would need 4400. Hence the bounds of 900 and 1000 below.
    recorder.SetLimit(1000);
    recorder.Start();
    for (int i = 0; i < 200; ++i)
        WallClock::NowNanos(); // each reading is noted
    recorder.Stop();
    EXPECT_TRUE(recorder.overflowed());
    EXPECT_LE(recorder.size(), 1000u);
    EXPECT_GT(recorder.size(), 900u);
    std::string error;
    ReplayFile::Problem problem{};
    // Parsing succeeds only if the text still closes with an end record, so a recorder that hit
    // its limit must have dropped whole lines and kept the file complete.
    const auto r = ReplayFile::Parse(recorder.Text(0, 0, false), error, problem);
    ASSERT_TRUE(r) << error;
    // The division gives the number of lines because calendar readings are the only records here
    // and all have the same length.
    EXPECT_EQ(r->wall.size(), recorder.size() / ReplayFile::WallLine(WallClock::SystemNanos()).size());
}
