// The program with its windows as a user meets it: the built zarnia started as a child process in
// a scratch folder on the test's virtual display, its windows found by their captions, real X key
// events sent to them with xdotool, and what the user sees read back: the console's final screen
// (printed at the end when the output is a file), the protocol, the files written, the exit code.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "hull/sample_hull.h"
#include "support/scratch.h"

namespace interactivetest {

// Output of a shell command.
inline std::string shell(const std::string& command) {
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> chunk;
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) out.append(chunk.data(), n);
    pclose(pipe);
    return out;
}

// Waits ms milliseconds, times the pace of the build under test: ZARNIA_TEST_PACE (a number, 1 by
// default) slows every wait down for builds that run slower, such as the sanitizers'.
inline double pace() {
    static const double factor = [] {
        const char* text = std::getenv("ZARNIA_TEST_PACE");
        double f = text ? std::atof(text) : 1;
        return f >= 1 ? f : 1;
    }();
    return factor;
}
inline std::chrono::milliseconds paced(int ms) {
    return std::chrono::milliseconds(static_cast<long>(ms * pace()));
}
inline void pause(int ms) {
    std::this_thread::sleep_for(paced(ms));
}

class ProgramSession {
  public:
    // The sample hull as Ship.vsl with its own scenario Ship.vil (the scenario text given), and
    // the program started on it.
    explicit ProgramSession(const std::string& scenario = "",
                            const std::function<void(const ScratchFolder&)>& prepare = {}) {
        writeFile(folder / "Ship.vsl", std::string(zarnia::sampleHullText()));
        writeFile(folder / "Ship.vil", scenario);
        if (prepare) prepare(folder);
        start({"Ship.vsl"});
    }
    ~ProgramSession() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // Waits until both windows are there (their captions) and the program has had time to draw.
    bool waitForWindows(int ms = 20000) {
        auto end = std::chrono::steady_clock::now() + paced(ms);
        while (std::chrono::steady_clock::now() < end) {
            hullWindow = windowNamed("Аксонометрический");
            seaWindow = windowNamed("трохоидальные");
            if (!hullWindow.empty() && !seaWindow.empty()) {
                pause(1500);
                return true;
            }
            if (!running()) return false;
            pause(200);
        }
        return false;
    }

    // The X window whose caption holds the text, or empty.
    static std::string windowNamed(const std::string& part) {
        std::string ids = shell("xdotool search --class zarnia 2>/dev/null");
        std::size_t at = 0;
        while (at < ids.size()) {
            std::size_t end = ids.find('\n', at);
            if (end == std::string::npos) end = ids.size();
            std::string id = ids.substr(at, end - at);
            at = end + 1;
            if (id.empty()) continue;
            if (shell("xdotool getwindowname " + id + " 2>/dev/null").find(part) !=
                std::string::npos)
                return id;
        }
        return {};
    }

    // Real key presses (xdotool key names: "8", "Escape", "F4", "ctrl+c", "BackSpace") in the
    // window, which gets the keyboard focus first.
    void keys(const std::string& window, const std::vector<std::string>& names, int delayMs = 80) {
        std::string command =
            "xdotool windowfocus --sync " + window + " key --delay " + std::to_string(delayMs);
        for (const std::string& k : names) command += " '" + k + "'";
        shell(command + " 2>/dev/null");
    }
    // Text typed into the focused window.
    void type(const std::string& window, const std::string& text) {
        shell("xdotool windowfocus --sync " + window + " type --delay 60 '" + text +
              "' 2>/dev/null");
    }
    // The X window whose caption holds the text, among all windows on the display (a message
    // box may belong to a process of its own), or empty.
    static std::string anyWindowNamed(const std::string& part) {
        std::string tree = shell("xwininfo -root -tree 2>/dev/null");
        std::size_t at = tree.find(part);
        if (at == std::string::npos) return {};
        std::size_t line = tree.rfind('\n', at);
        line = line == std::string::npos ? 0 : line + 1;
        std::size_t id = tree.find("0x", line);
        return id < at ? tree.substr(id, tree.find(' ', id) - id) : std::string{};
    }

    // Answers the question asked after a key in window with a key (Return: OK). The program asks
    // in the window itself; a system box of that caption would be a fault (its fonts may lack
    // Cyrillic), so none is looked for here (see systemBoxAppears).
    void answer(const std::string& window, const std::string& /*caption*/,
                const std::string& key = "Return") {
        pause(700);
        keys(window, {key});
    }
    // Whether a separate top-level window with the caption shows up within ms (a system box).
    static bool systemBoxAppears(const std::string& caption, int ms = 1500) {
        auto end = std::chrono::steady_clock::now() + paced(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (!anyWindowNamed(caption).empty()) return true;
            pause(100);
        }
        return false;
    }

    // A signal to the program, as from a terminal or a kill.
    void signal(int number) {
        if (pid_ > 0) ::kill(pid_, number);
    }

    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == 0) return true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = -1;
        return false;
    }
    // The exit code once the program has ended, or −1 when it is still running after ms.
    int waitForExit(int ms = 20000) {
        auto end = std::chrono::steady_clock::now() + paced(ms);
        while (running()) {
            if (std::chrono::steady_clock::now() > end) return -1;
            pause(100);
        }
        return exitCode_;
    }

    std::string console() const { return readFile(folder / "console.txt"); }
    // The error stream, and how the program ended when it has.
    std::string errors() {
        std::string text = readFile(folder / "errors.txt");
        if (!running() && exitCode_ >= 0) text += "\n[exit code " + std::to_string(exitCode_) + "]";
        return text;
    }
    std::string scenarioFile() const { return readFile(folder / "Ship.vil"); }
    // The program's process (−1 once it has ended).
    int pid() const { return pid_; }

    ScratchFolder folder;
    std::string hullWindow, seaWindow;

  private:
    void start(const std::vector<std::string>& args) {
        std::string out = folder / "console.txt", err = folder / "errors.txt";
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(o, 1);
            ::dup2(e, 2);
            std::vector<char*> argv{const_cast<char*>(ZARNIA_BINARY)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(ZARNIA_BINARY, argv.data());
            ::_exit(127);
        }
    }

    pid_t pid_ = -1;
    int exitCode_ = -1;
};

}  // namespace interactivetest
