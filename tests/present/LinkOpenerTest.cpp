// Opening a link from the window: the desktop's opener is reaped by the window's frames (no zombie
// waits for the next press), and the log says what was opened and whether the opener failed. A fake
// xdg-open on PATH stands in for the desktop's. Skipped without a display.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/present/Presenter.h"
#include "support/HeadlessGame.h"

namespace {

// Our children that have ended and not been reaped.
int Zombies() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (!std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream in(e.path() / "stat");
        std::string line;
        std::getline(in, line);
        // pid (comm) state ppid ...: the command may hold spaces, so read after its closing bracket.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && state == 'Z' &&
            ppid == getpid())
            ++n;
    }
    return n;
}

class LinkOpener : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        present::WindowOptions o;
        o.width = 144;
        o.height = 256;
        o.virtualClock = true;
        if (!presenter.Open(o)) GTEST_SKIP() << "no display for a window";
        bin = dataDir / "bin";
        std::filesystem::create_directories(bin);
        path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", bin.c_str(), 1);
        listener = engine::AddLogListener([this](engine::LogLevel level, const std::string& line) {
            if (line.rfind("OpenURL:", 0) == 0) lines.push_back({level, line});
        });
    }
    void TearDown() override {
        engine::RemoveLogListener(listener);
        setenv("PATH", path.c_str(), 1);
        presenter.Close();
        HeadlessGame::TearDown();
    }
    void FakeOpener(const std::string& body) {
        const auto file = bin / "xdg-open";
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }

    struct Line {
        engine::LogLevel level;
        std::string text;
    };
    present::Presenter presenter;
    std::filesystem::path bin;
    std::string path;
    int listener = 0;
    std::vector<Line> lines;
};

TEST_F(LinkOpener, FramesReapTheOpenerAndTheLogSaysHowItWent) {
    struct Row {
        const char* name;
        const char* opener; // the fake's script; nullptr: there is no xdg-open
        engine::LogLevel level;
        const char* says;
    };
    const Row rows[] = {
        {"opened", "exit 0", engine::LogLevel::Info, "xdg-open opened https://example.org/a"},
        {"failed", "exit 4", engine::LogLevel::Warning, "failed to open https://example.org/a (exit code 4)"},
        {"killed", "kill -9 $$", engine::LogLevel::Warning, "ended by signal 9"},
        {"missing", nullptr, engine::LogLevel::Error, "cannot start xdg-open to open https://example.org/a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(bin / "xdg-open");
        if (row.opener) FakeOpener(row.opener);
        lines.clear();
        engine::Application::OpenWithDesktop("https://example.org/a");
        const auto said = [&] {
            return std::find_if(lines.begin(), lines.end(),
                                [&](const Line& l) { return l.text.find(row.says) != std::string::npos; });
        };
        // No press: the window's frames alone.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (said() == lines.end() && std::chrono::steady_clock::now() < until) {
            presenter.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(said() != lines.end()) << "last line: " << (lines.empty() ? "none" : lines.back().text);
        EXPECT_EQ(said()->level, row.level);
        EXPECT_EQ(Zombies(), 0);
        if (row.opener) {
            EXPECT_EQ(lines.front().text, "OpenURL: opening https://example.org/a with xdg-open");
        }
    }
}

} // namespace
