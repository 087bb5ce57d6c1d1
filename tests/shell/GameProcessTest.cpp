// The executable itself: one instance per user, its exit codes, its close on
// SIGTERM under SDL's dummy video and audio drivers; and, on a virtual X
// server, its window, its close question and its answers.
#include "platform/NativeFiles.h"
#include "tests/fixtures/SampleGame.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <ctime>
#include <memory>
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
#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

// Polls a condition every 10 ms for at most the given time.
bool Within(int milliseconds, const std::function<bool()>& done) {
    for (int waited = 0;; waited += 10) {
        if (done()) return true;
        if (waited >= milliseconds) return false;
        usleep(10000);
    }
}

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

bool Viewable(::Display* display, ::Window window, XWindowAttributes* attributes = nullptr) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) return false;
    if (attributes) *attributes = a;
    return true;
}

// The mapped windows straight below the root: with no window manager on the
// server, every application's top-level window is one of them.
std::vector<::Window> ViewableTopLevels(::Display* display) {
    std::vector<::Window> found;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i)
            if (Viewable(display, children[i])) found.push_back(children[i]);
        if (children) XFree(children);
    }
    return found;
}

// The title a window shows in UTF-8: the window manager's name when it has
// one, the old name otherwise.
std::string TitleOf(::Display* display, ::Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", True);
    if (netName != None) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, netName, 0, 256, False, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            std::string name(reinterpret_cast<const char*>(data), count);
            XFree(data);
            if (format == 8 && !name.empty()) return name;
        }
    }
    char* name = nullptr;
    std::string result;
    if (XFetchName(display, window, &name) && name) {
        result = name;
        XFree(name);
    }
    return result;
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

// Every pixel of a window, row by row, as the server holds them; empty when
// the window cannot be read.
std::vector<unsigned long> PixelsOf(::Display* display, ::Window window, int width, int height) {
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<unsigned long> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

// A window manager's request to close a window: the protocol message every
// close box sends.
void SendDeleteWindow(::Display* display, ::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// A key pressed and let go on a window, as the server would report it to
// the window that has the focus.
void SendKey(::Display* display, ::Window window, KeySym key) {
    XEvent event{};
    XKeyEvent& k = event.xkey;
    k.display = display;
    k.window = window;
    k.root = DefaultRootWindow(display);
    k.subwindow = None;
    k.time = CurrentTime;
    k.x = k.y = k.x_root = k.y_root = 1;
    k.state = 0;
    k.keycode = XKeysymToKeycode(display, key);
    k.same_screen = True;
    k.type = KeyPress;
    XSendEvent(display, window, False, KeyPressMask, &event);
    k.type = KeyRelease;
    XSendEvent(display, window, False, KeyReleaseMask, &event);
    XFlush(display);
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

std::string Utf8(std::u8string_view text) { return {text.begin(), text.end()}; }

// The executable on the virtual X server, from its start to its shown window;
// the test talks to the server over a connection of its own.
class GameProcessUnderX : public ::testing::Test {
protected:
    void SetUp() override {
        Display = XOpenDisplay(nullptr);
        if (!Display) {
            if (std::getenv("PELMIRA_REQUIRE_X11")) FAIL() << "no X display, though this run needs one";
            GTEST_SKIP() << "no X display";
        }
        // Windows of the game may come and go while it starts: errors about
        // one that went are not failures, the search goes on.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    }

    void Start(const std::string& folder) {
        Game = std::make_unique<GameProcess>(
            std::vector<std::string>{folder},
            std::vector<std::string>{"XDG_RUNTIME_DIR=" + Dir.Path(), "XDG_DATA_HOME=" + Dir / "data",
                                     "XDG_CONFIG_HOME=" + Dir / "config", "SDL_VIDEODRIVER=x11",
                                     "SDL_AUDIODRIVER=dummy"},
            Dir / "game.err");
    }

    // The sample game, up to its shown window.
    void StartTheSampleGame() {
        Title = TitleIsBuilt();
        std::string error;
        ASSERT_TRUE(fixtures::WriteSampleGame(Dir / "game", error, false)) << error;
        Start(Dir / "game");
        XWindowAttributes attributes{};
        const bool shown = Within(30000, [&] {
            if (!Game->Running()) return true;
            Window = WindowOf(Display, DefaultRootWindow(Display), Game->Id());
            return Window && Viewable(Display, Window, &attributes);
        });
        ASSERT_TRUE(shown && Game->Running())
            << "the game window was not shown within 30 s (" << Game->How() << "): " << Errors();
        EXPECT_EQ(attributes.width, 800);
        EXPECT_EQ(attributes.height, 600);
    }

    void TearDown() override {
        Game.reset();
        if (Display) XCloseDisplay(Display);
    }

    std::string Errors() const { return Text(Dir.Read("game.err")); }
    bool SystemDataWritten() const { return access((Dir / "game/Saves/PelmiraX.SAV").c_str(), F_OK) == 0; }

    // Whether the window shows the title picture, outside the menu's items,
    // within the time.
    bool TitleShownWithin(int milliseconds) {
        const fixtures::Picture picture = fixtures::MakeTestPicture(800, 600, 24, 1);
        const int stride = fixtures::PictureStride(800, 24);
        const auto expected = [&](int x, int y) {
            const std::uint8_t* p = &picture.Pixels[static_cast<std::size_t>((599 - y) * stride + 3 * x)];
            return std::vector<std::uint8_t>{p[0], p[1], p[2]};
        };
        const std::vector<std::pair<int, int>> points = {{10, 10}, {700, 100}, {100, 500}, {790, 590}};
        return Within(milliseconds, [&] {
            for (const auto& [x, y] : points) {
                std::uint8_t bgr[3];
                if (!PixelOf(Display, Window, x, y, bgr) || std::vector<std::uint8_t>(bgr, bgr + 3) != expected(x, y))
                    return false;
            }
            return true;
        });
    }

    // The windows that stand beside the game's, none when nothing else is up.
    std::vector<::Window> OtherTopLevels() {
        std::vector<::Window> others = ViewableTopLevels(Display);
        others.erase(std::remove(others.begin(), others.end(), Window), others.end());
        return others;
    }

    // The box the game puts up: a window of its own beside the game's, with
    // the game's caption. 0 when none came within the time.
    ::Window BoxWithin(int milliseconds) {
        ::Window box = 0;
        Within(milliseconds, [&] {
            for (::Window w : OtherTopLevels())
                if (TitleOf(Display, w) == Utf8(u8"『ぽるかむ』")) box = w;
            return box != 0 || !Game->Running();
        });
        return box;
    }

    // Asks the game to close as a window manager would and answers its
    // question with a key.
    void AnswerTheClose(KeySym key, const char* answer) {
        ASSERT_TRUE(OtherTopLevels().empty()) << "a window stood beside the game's before the close request";
        SendDeleteWindow(Display, Window);
        const ::Window box = BoxWithin(10000);
        // A box that cannot open answers OK at once and the game closes; SDL
        // draws its boxes with the X server's core fonts.
        ASSERT_NE(box, 0u) << "no close question came within 10 s of the close request (" << Game->How()
                           << (Game->Running() ? "" : "; a box that could not open: has the X server its core fonts?")
                           << "): " << Errors();
        EXPECT_TRUE(Game->Running()) << "the game did not wait for the answer";
        EXPECT_FALSE(SystemDataWritten()) << "the system data was written before the answer";
        SendKey(Display, box, key);
        EXPECT_TRUE(Within(10000, [&] { return !Viewable(Display, box); }))
            << "the close question stayed up 10 s after " << answer;
    }

    fixtures::TempDir Dir;
    ::Display* Display = nullptr;
    ::Window Window = 0;
    bool Title = false;
    std::unique_ptr<GameProcess> Game;
};

// The close box's request asks first: Cancel (Escape) keeps the game where it
// was, OK (Return) closes it as the quit does, with the system data written.
TEST_F(GameProcessUnderX, TheGameShowsItsTitleAndClosesOnACloseRequest) {
    ASSERT_NO_FATAL_FAILURE(StartTheSampleGame());
    if (Title) {
        EXPECT_TRUE(TitleShownWithin(10000)) << "the title picture never reached the window";
    }
    const std::vector<unsigned long> before = PixelsOf(Display, Window, 800, 600);
    ASSERT_FALSE(before.empty()) << "the game window could not be read";

    ASSERT_NO_FATAL_FAILURE(AnswerTheClose(XK_Escape, "Cancel (Escape)"));
    EXPECT_TRUE(Game->Running()) << "Cancel closed the game (" << Game->How() << "): " << Errors();
    EXPECT_FALSE(SystemDataWritten()) << "Cancel wrote the system data";
    // The box stood over the window: the part it covered is drawn again, and
    // the screen is the one it was.
    EXPECT_TRUE(Within(10000, [&] { return PixelsOf(Display, Window, 800, 600) == before; }))
        << "the window did not show again within 10 s what it showed before the question";

    ASSERT_NO_FATAL_FAILURE(AnswerTheClose(XK_Return, "OK (Return)"));
    EXPECT_EQ(Game->Wait(30), 0) << "the game did not end well within 30 s of OK (" << Game->How()
                                 << "): " << Errors();
    EXPECT_EQ(Dir.Read("game/Saves/PelmiraX.SAV").size(), 9728u);
    if (!Title) GTEST_SKIP() << "the title screen is not built, so the window's picture was not compared";
}

// SIGTERM closes as the window's close would, but without the question.
TEST_F(GameProcessUnderX, SigtermClosesWithoutTheQuestion) {
    ASSERT_NO_FATAL_FAILURE(StartTheSampleGame());
    if (Title) {
        EXPECT_TRUE(TitleShownWithin(10000)) << "the title picture never reached the window";
    }
    Game->Terminate();
    bool asked = false;
    Within(30000, [&] {
        asked = asked || !OtherTopLevels().empty();
        return !Game->Running();
    });
    EXPECT_FALSE(asked) << "a window came up after SIGTERM";
    EXPECT_EQ(Game->Wait(1), 0) << "the game did not end well within 30 s of SIGTERM (" << Game->How()
                                << "): " << Errors();
    EXPECT_EQ(Dir.Read("game/Saves/PelmiraX.SAV").size(), 9728u);
}

// A folder without the game's files stops the start-up with a box that has
// OK alone; Escape closes it as Return does, and the game ends.
TEST_F(GameProcessUnderX, TheBoxOfAFailedStartUpClosesOnEscape) {
    Start(Dir.Path());
    const ::Window box = BoxWithin(30000);
    ASSERT_NE(box, 0u) << "no box came within 30 s of the start (" << Game->How() << "): " << Errors();
    SendKey(Display, box, XK_Escape);
    EXPECT_EQ(Game->Wait(30), 0) << "the game did not end well within 30 s of Escape (" << Game->How()
                                 << "): " << Errors();
    EXPECT_FALSE(Viewable(Display, box)) << "the box stayed up";
}

} // namespace
#endif
