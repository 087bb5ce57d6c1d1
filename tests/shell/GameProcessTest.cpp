// The executable itself: one instance per user, its exit codes, its close on
// SIGTERM. Run under SDL's dummy video and audio drivers.
#include "platform/NativeFiles.h"
#include "tests/fixtures/SampleGame.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

#ifndef PELMIRA_GAME_EXE
#define PELMIRA_GAME_EXE ""
#endif

namespace {

// The game as a process of its own, its standard error in a file.
class GameProcess {
public:
    GameProcess(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& errors) {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const std::string& mine : env)
                if (entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0) replaced = true;
            if (!replaced) environment.push_back(entry);
        }
        environment.insert(environment.end(), env.begin(), env.end());
        std::vector<char*> argv, envp;
        std::string exe = PELMIRA_GAME_EXE;
        argv.push_back(exe.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&Pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~GameProcess() {
        if (Pid > 0 && !Reaped) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // The exit code, or -1 when the process did not end within the time
    // (or ended by a signal).
    int Wait(int seconds) {
        if (Pid <= 0) return -1;
        if (Reaped) return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
        for (int i = 0; i < seconds * 100; ++i) {
            int status = 0;
            if (waitpid(Pid, &status, WNOHANG) == Pid) {
                Reaped = true;
                Status = status;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(10000);
        }
        return -1;
    }
    bool Running() {
        if (Pid <= 0 || Reaped) return false;
        int status = 0;
        if (waitpid(Pid, &status, WNOHANG) == 0) return true;
        Reaped = true;
        Status = status;
        return false;
    }
    // How the process ended, for failure messages.
    std::string How() const {
        if (!Reaped) return "running";
        if (WIFEXITED(Status)) return "exit " + std::to_string(WEXITSTATUS(Status));
        if (WIFSIGNALED(Status)) return "signal " + std::to_string(WTERMSIG(Status));
        return "status " + std::to_string(Status);
    }
    void Terminate() { kill(Pid, SIGTERM); }
    pid_t Id() const { return Pid; }

private:
    pid_t Pid = -1;
    bool Reaped = false;
    int Status = 0;
};

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(GameProcess, ASecondStartEndsSilentlyWithOneWhileTheFirstRuns) {
    fixtures::TempDir dir;
    std::string error;
    ASSERT_TRUE(fixtures::WriteSampleGame(dir / "game", error, false)) << error;
    const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir.Path(), "XDG_DATA_HOME=" + dir / "data",
                                          "XDG_CONFIG_HOME=" + dir / "config", "SDL_VIDEODRIVER=dummy",
                                          "SDL_AUDIODRIVER=dummy"};
    GameProcess first({dir / "game"}, env, dir / "first.err");
    // The first holds the lock once it has started: the machine's table of
    // locks says so without the test taking it.
    bool held = false;
    for (int i = 0; i < 3000 && !held && first.Running(); ++i) {
        std::vector<std::uint8_t> locks;
        platform::NativeReadStream("/proc/locks", 1 << 20, locks);
        held = Text(locks).find(" " + std::to_string(first.Id()) + " ") != std::string::npos;
        if (!held) usleep(10000);
    }
    ASSERT_TRUE(held) << first.How() << ": " << Text(dir.Read("first.err"));

    GameProcess second({dir / "game"}, env, dir / "second.err");
    EXPECT_EQ(second.Wait(30), 1);
    EXPECT_EQ(Text(dir.Read("second.err")), "");
    EXPECT_TRUE(first.Running());

    // SIGTERM closes the first without the question and writes its file.
    first.Terminate();
    EXPECT_EQ(first.Wait(60), 0) << Text(dir.Read("first.err"));
    EXPECT_EQ(dir.Read("game/Saves/PelmiraX.SAV").size(), 9728u);
}

TEST(GameProcess, ALockThatCannotBeMadeEndsWithTwoAndSaysWhy) {
    fixtures::TempDir dir;
    const std::string folder = fixtures::UnwritableFolder(dir);
    GameProcess game({dir.Path()}, {"XDG_RUNTIME_DIR=" + folder, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
                     dir / "game.err");
    EXPECT_EQ(game.Wait(30), 2);
    const std::string errors = Text(dir.Read("game.err"));
    EXPECT_EQ(errors.rfind("pelmira: cannot take the single-instance lock: " + folder, 0), 0u) << errors;
    EXPECT_EQ(errors.back(), '\n');
}

} // namespace

#if defined(PELMIRA_HAVE_X11)
#include "tests/fixtures/PictureWriter.h"
#include "tests/shell/ShellDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The top-level window of a process, by the pid its window manager hint names.
::Window WindowOf(::Display* display, ::Window under, pid_t pid) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom != None) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, under, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            const unsigned long owner = count == 1 ? *reinterpret_cast<unsigned long*>(data) : 0;
            XFree(data);
            if (owner == static_cast<unsigned long>(pid)) return under;
        }
    }
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int n = 0;
    ::Window found = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; ++i) found = WindowOf(display, children[i], pid);
        if (children) XFree(children);
    }
    return found;
}

// The colour of a window pixel: blue, green, red.
bool PixelOf(::Display* display, ::Window window, int x, int y, std::uint8_t out[3]) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long p = XGetPixel(image, 0, 0);
    const auto channel = [p](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<std::uint8_t>((p >> shift) & mask);
    };
    out[0] = channel(image->blue_mask);
    out[1] = channel(image->green_mask);
    out[2] = channel(image->red_mask);
    XDestroyImage(image);
    return true;
}

// Whether the game reaches its title menu on the headless services; the real
// window is held to the same.
bool TitleIsBuilt() {
    testsupport::ShellDriver d;
    if (!d.Start()) return false;
    for (int i = 0; i < 200; ++i) {
        if (d.Form->GameState == gsTitle && d.Form->SubState == 3) return true;
        d.Frames(1);
    }
    return false;
}

TEST(GameProcessUnderX, TheGameShowsItsTitleAndClosesOnACloseRequest) {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) {
        if (std::getenv("PELMIRA_REQUIRE_X11")) FAIL() << "no X display, though this run needs one";
        GTEST_SKIP() << "no X display";
    }
    const bool title = TitleIsBuilt();
    fixtures::TempDir dir;
    std::string error;
    ASSERT_TRUE(fixtures::WriteSampleGame(dir / "game", error, false)) << error;
    GameProcess game({dir / "game"},
                     {"XDG_RUNTIME_DIR=" + dir.Path(), "XDG_DATA_HOME=" + dir / "data",
                      "XDG_CONFIG_HOME=" + dir / "config", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
                     dir / "game.err");
    // Windows of the game may come and go while it starts: errors about one
    // that went are not failures, the search goes on.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    ::Window window = 0;
    XWindowAttributes attributes{};
    bool viewable = false;
    for (int i = 0; i < 3000 && !viewable && game.Running(); ++i) {
        window = WindowOf(display, DefaultRootWindow(display), game.Id());
        viewable = window && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
        if (!viewable) usleep(10000);
    }
    ASSERT_TRUE(viewable) << game.How() << ": " << Text(dir.Read("game.err"));
    EXPECT_EQ(attributes.width, 800);
    EXPECT_EQ(attributes.height, 600);
    if (title) {
        // The title picture, outside the menu's items.
        const fixtures::Picture picture = fixtures::MakeTestPicture(800, 600, 24, 1);
        const int stride = fixtures::PictureStride(800, 24);
        const auto expected = [&](int x, int y) {
            const std::uint8_t* p = &picture.Pixels[static_cast<std::size_t>((599 - y) * stride + 3 * x)];
            return std::vector<std::uint8_t>{p[0], p[1], p[2]};
        };
        const std::vector<std::pair<int, int>> points = {{10, 10}, {700, 100}, {100, 500}, {790, 590}};
        bool shown = false;
        for (int i = 0; i < 1000 && !shown; ++i) {
            shown = true;
            for (const auto& [x, y] : points) {
                std::uint8_t bgr[3];
                shown = shown && PixelOf(display, window, x, y, bgr) &&
                        std::vector<std::uint8_t>(bgr, bgr + 3) == expected(x, y);
            }
            if (!shown) usleep(10000);
        }
        EXPECT_TRUE(shown) << "the title picture never reached the window";
    }
    XCloseDisplay(display);
    game.Terminate();
    EXPECT_EQ(game.Wait(60), 0) << Text(dir.Read("game.err"));
    EXPECT_EQ(dir.Read("game/Saves/PelmiraX.SAV").size(), 9728u);
    if (!title) GTEST_SKIP() << "the window opened and closed; the title screen is not built, so it was not compared";
}

} // namespace
#endif
