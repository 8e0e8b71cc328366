// pictureprobe: drives discbrowser through the X server's own input (XTest), as a user would,
// and times what the pictures cost it. Run by bench/keysteps.sh, bench/stalls.sh and
// bench/screenshotmemory.sh, which make the discs and a private Xvfb display.
//
//   pictureprobe steps --frame X,Y,W,H --picture W,H [--steps N] [--warmup N]
//                      [--hold SECONDS] [--rate PER_SECOND] -- PROGRAM [ARGS...]
//   pictureprobe stalls --items N [--names FILE] [--ping-ms MS] -- PROGRAM [ARGS...]
//   pictureprobe screenshots --frame X,Y,W,H [--times N] -- PROGRAM [ARGS...]
//
// steps: on a disc of numbered photographs (bench/picturedisc, bench/picturecode.h) of the size
// --picture, presses Down N times, WARMUP more first, and times each press to the moment the
// preview frame (X,Y,W,H on the screen) shows the next picture's number: "STEP i ms". With
// --hold, then holds Down for SECONDS, repeating at RATE presses a second as a keyboard's
// auto-repeat does, and gives for each press the time until its picture (or a later one) was
// on screen: "HOLD_KEY j ms", then "HOLD keys K shown S max_behind B catch_up_ms C", where B is
// the most presses still waiting for their picture as another came (0: it keeps up).
//
// stalls: presses Down N - 1 times over a list of N items while asking the window a question
// every --ping-ms (default 2) ms that only its user-interface thread answers (the window
// manager's _NET_WM_PING, which Qt answers from its event loop). The longest wait for an answer
// is the longest time the window did not respond. Error boxes are closed with Escape as they
// come, and the time each is up is counted apart (a box's own event loop answers the pings).
// Per press: "STEP i settle_ms box_ms stall_ms name", where settle is from the press to the
// window answering again with no box up, less the box's time.
//
// screenshots: clicks the middle of the preview frame, waits for the screenshot window and for
// its picture, closes it with Escape, gives the focus back to the main window (whose activation
// then runs, as under a window manager) and waits for it to settle; N times. Prints the
// program's VmRSS and its peak VmHWM (from /proc) before the first, after the first and after
// every tenth: "RSS after k rss_kB peak_kB".
//
// slowdisc: on a disc that answers every operation slowly (tests/support/slowfs), whose preview
// on slot K hangs when read: "FIRST_WINDOW ms" and "LIST_FILLED ms" from the start, "KEY k ms"
// for each Down from slot to slot with the pointer moving over the preview --frame all the
// while (each timed to the mark on the next slot, --slots FILE: one X,Y,W,H a line), "HANG_KEY
// k ms" for the Down past the hanging preview, and "CLOSE ms": from a click on the close spot
// (--close) while the preview's read hangs to the end of the process.
//
// There is no window manager: pictureprobe gives the focus to the windows itself. Exit status
// 0 measured, 1 failed (the window did not come, a wait timed out, the program ended), 2 usage.

#include "bench/picturecode.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Time = Clock::time_point;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Failure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
};

class Probe
{
public:
    explicit Probe(Display* display) : d_(display), root_(DefaultRootWindow(display))
    {
        protocols_ = XInternAtom(d_, "WM_PROTOCOLS", False);
        ping_ = XInternAtom(d_, "_NET_WM_PING", False);
    }

    ~Probe()
    {
        if (child_ > 0) Stop();
    }

    void Start(char** argv)
    {
        child_ = fork();
        if (child_ < 0) throw Failure("fork failed");
        if (child_ == 0) {
            close(ConnectionNumber(d_));
            execvp(argv[0], argv);
            std::fprintf(stderr, "pictureprobe: cannot run %s: %s\n", argv[0],
                         std::strerror(errno));
            _exit(127);
        }
    }

    pid_t Child() const { return child_; }

    // Ends the program: politely first, so that it leaves the display cleanly.
    void Stop()
    {
        kill(child_, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < deadline) {
            if (waitpid(child_, nullptr, WNOHANG) == child_) {
                child_ = 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        child_ = 0;
    }

    void CheckAlive()
    {
        int status = 0;
        if (child_ > 0 && waitpid(child_, &status, WNOHANG) == child_) {
            child_ = 0;
            throw Failure("the program ended (status " + std::to_string(status) + ")");
        }
    }

    // The main window: a viewable top-level of 800 by 600 named discbrowser.
    Window WaitForMain(double timeoutMs)
    {
        const auto deadline = Clock::now() + std::chrono::microseconds(long(timeoutMs * 1000));
        while (Clock::now() < deadline) {
            CheckAlive();
            Window r = 0, parent = 0, *children = nullptr;
            unsigned n = 0;
            if (XQueryTree(d_, root_, &r, &parent, &children, &n)) {
                for (unsigned i = 0; i < n; ++i) {
                    XWindowAttributes a;
                    if (!XGetWindowAttributes(d_, children[i], &a)) continue;
                    if (a.map_state != IsViewable || a.width != 800 || a.height != 600) continue;
                    char* name = nullptr;
                    const bool ours = XFetchName(d_, children[i], &name) && name &&
                                      std::string(name) == "discbrowser";
                    if (name) XFree(name);
                    if (ours) {
                        main_ = children[i];
                        XFree(children);
                        return main_;
                    }
                }
                if (children) XFree(children);
            }
            if (watching_)
                Pump(0, std::chrono::milliseconds(5));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        throw Failure("the main window did not appear");
    }

    Window Main() const { return main_; }

    void Focus(Window w)
    {
        XSetInputFocus(d_, w, RevertToParent, CurrentTime);
        XSync(d_, False);
    }

    void Key(KeySym sym, bool press)
    {
        XTestFakeKeyEvent(d_, XKeysymToKeycode(d_, sym), press, CurrentTime);
        XFlush(d_);
    }

    void Tap(KeySym sym)
    {
        Key(sym, true);
        Key(sym, false);
    }

    void Move(int x, int y)
    {
        XTestFakeMotionEvent(d_, DefaultScreen(d_), x, y, CurrentTime);
        XFlush(d_);
    }

    // Waits for the program to end by itself; the milliseconds waited, or -1 when it did not.
    double WaitForEnd(double timeoutMs)
    {
        const Time start = Clock::now();
        const auto deadline = start + std::chrono::microseconds(long(timeoutMs * 1000));
        while (Clock::now() < deadline) {
            if (waitpid(child_, nullptr, WNOHANG) == child_) {
                child_ = 0;
                return Ms(Clock::now() - start);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return -1;
    }

    void Click(int x, int y)
    {
        XTestFakeMotionEvent(d_, DefaultScreen(d_), x, y, CurrentTime);
        XTestFakeButtonEvent(d_, 1, True, CurrentTime);
        XTestFakeButtonEvent(d_, 1, False, CurrentTime);
        XFlush(d_);
    }

    // One row of the screen, as 0xRRGGBB.
    std::vector<unsigned long> Row(int x, int y, int w)
    {
        std::vector<unsigned long> row;
        XImage* image = XGetImage(d_, root_, x, y, unsigned(w), 1, AllPlanes, ZPixmap);
        if (!image) return row;
        row.resize(size_t(w));
        for (int i = 0; i < w; ++i) {
            const unsigned long p = XGetPixel(image, i, 0);
            auto channel = [p](unsigned long mask) {
                if (!mask) return 0UL;
                int shift = 0;
                while (!((mask >> shift) & 1))
                    ++shift;
                unsigned long v = (p & mask) >> shift, max = mask >> shift;
                return v * 255 / max;
            };
            row[size_t(i)] = channel(image->red_mask) << 16 | channel(image->green_mask) << 8 |
                             channel(image->blue_mask);
        }
        XDestroyImage(image);
        return row;
    }

    // --- Events of the root window: top-level windows coming and going, answers to pings.

    // Qt answers a ping to the root window with the mask of substructure redirection, which the
    // server delivers only to the client that redirects: the window manager's part. With no
    // window manager on the display, we take that part, and do what the windows ask at once.
    void WatchRoot()
    {
        XSelectInput(d_, root_, SubstructureNotifyMask | SubstructureRedirectMask);
        XSync(d_, False);
        watching_ = true;
    }

    struct TopLevel
    {
        Window window;
        bool mapped;
        Time at;
    };

    std::function<void(const TopLevel&)> onTopLevel;

    void SendPing()
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = main_;
        e.xclient.message_type = protocols_;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(ping_);
        e.xclient.data.l[1] = CurrentTime;
        e.xclient.data.l[2] = long(main_);
        e.xclient.data.l[3] = long(pingSent_.size());
        pingSent_.push_back(Clock::now());
        XSendEvent(d_, main_, False, NoEventMask, &e);
        XFlush(d_);
    }

    struct Answer
    {
        Time sent;
        Time answered;
    };
    std::function<void(const Answer&)> onAnswer;

    // Reads what the server has for us, sending a ping whenever one is due, for up to
    // `slice` (or at once when something came).
    void Pump(double pingMs, std::chrono::microseconds slice = std::chrono::microseconds(500))
    {
        if (pingMs > 0 && (pingSent_.empty() || Ms(Clock::now() - pingSent_.back()) >= pingMs))
            SendPing();
        if (!XPending(d_)) {
            pollfd p{ConnectionNumber(d_), POLLIN, 0};
            poll(&p, 1, int(std::max<long>(1, slice.count() / 1000)));
        }
        while (XPending(d_)) {
            XEvent e;
            XNextEvent(d_, &e);
            const Time now = Clock::now();
            switch (e.type) {
            case MapRequest:
                XMapWindow(d_, e.xmaprequest.window);
                XFlush(d_);
                break;
            case ConfigureRequest: {
                const XConfigureRequestEvent& r = e.xconfigurerequest;
                XWindowChanges changes{r.x,     r.y,     r.width, r.height, r.border_width,
                                       r.above, r.detail};
                XConfigureWindow(d_, r.window, unsigned(r.value_mask), &changes);
                XFlush(d_);
                break;
            }
            case CirculateRequest:
                if (e.xcirculaterequest.place == PlaceOnTop)
                    XRaiseWindow(d_, e.xcirculaterequest.window);
                else
                    XLowerWindow(d_, e.xcirculaterequest.window);
                break;
            case MapNotify:
                if (!e.xmap.override_redirect && e.xmap.window != main_ && onTopLevel)
                    onTopLevel({e.xmap.window, true, now});
                break;
            case UnmapNotify:
                if (e.xunmap.window != main_ && onTopLevel)
                    onTopLevel({e.xunmap.window, false, now});
                break;
            case ClientMessage:
                if (e.xclient.message_type == protocols_ && Atom(e.xclient.data.l[0]) == ping_ &&
                    e.xclient.window == root_) {
                    const long n = e.xclient.data.l[3];
                    if (n >= 0 && size_t(n) < pingSent_.size() && onAnswer)
                        onAnswer({pingSent_[size_t(n)], now});
                }
                break;
            default:
                break;
            }
        }
        CheckAlive();
    }

    int Width(Window w)
    {
        XWindowAttributes a;
        return XGetWindowAttributes(d_, w, &a) ? a.width : 0;
    }

    std::string WindowName(Window w)
    {
        char* name = nullptr;
        std::string s;
        if (XFetchName(d_, w, &name) && name) s = name;
        if (name) XFree(name);
        return s;
    }

private:
    Display* d_;
    Window root_;
    Window main_ = 0;
    pid_t child_ = 0;
    Atom protocols_, ping_;
    std::vector<Time> pingSent_;
    bool watching_ = false;
};

// --- steps: key press to the next preview on screen.

// Where the window draws a picture of w x h in the frame: centred, scaled down to fit, never up.
Rect Drawn(const Rect& frame, int w, int h)
{
    const double scale = std::min({1.0, double(frame.w) / w, double(frame.h) / h});
    const int dw = int(w * scale + 0.5), dh = int(h * scale + 0.5);
    return {frame.x + (frame.w - dw) / 2, frame.y + (frame.h - dh) / 2, dw, dh};
}

// The number the preview shows, or -1 when it shows none (yet).
int ReadCode(Probe& probe, const Rect& drawn)
{
    const int stripMiddle = drawn.y + drawn.h / 16;
    const auto row = probe.Row(drawn.x, stripMiddle, drawn.w);
    if (row.empty()) return -1;
    int code = 0;
    for (int k = 0; k < picturebench::kCodeCells; ++k) {
        const int x = (2 * k + 1) * drawn.w / (2 * picturebench::kCodeCells);
        const unsigned long p = row[size_t(x)];
        const int bit = picturebench::BitOf(int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255));
        if (bit < 0) return -1;
        code |= bit << k;
    }
    return code;
}

// Polls the preview until it shows at least `want` (an earlier picture is still on screen
// until then); returns the number seen.
int WaitForCode(Probe& probe, const Rect& drawn, int want, double timeoutMs)
{
    const Time deadline = Clock::now() + std::chrono::microseconds(long(timeoutMs * 1000));
    for (;;) {
        const int code = ReadCode(probe, drawn);
        if (code >= want) return code;
        if (Clock::now() > deadline)
            throw Failure("picture " + std::to_string(want) + " did not show within " +
                          std::to_string(int(timeoutMs)) + " ms (the preview reads " +
                          std::to_string(code) + ")");
        probe.CheckAlive();
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
}

int Steps(Probe& probe, const Rect& frame, int pw, int ph, int steps, int warmup, double hold,
          double rate)
{
    const Rect drawn = Drawn(frame, pw, ph);
    probe.Focus(probe.WaitForMain(20000));
    WaitForCode(probe, drawn, 0, 20000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    int shown = 0;
    for (int i = 1; i <= warmup + steps; ++i) {
        const Time pressed = Clock::now();
        probe.Key(XK_Down, true);
        shown = WaitForCode(probe, drawn, i, 20000);
        const double ms = Ms(Clock::now() - pressed);
        probe.Key(XK_Down, false);
        if (shown != i)
            throw Failure("expected picture " + std::to_string(i) + ", saw " +
                          std::to_string(shown));
        if (i > warmup) std::printf("STEP %d %.2f\n", i - warmup, ms);
        std::fflush(stdout);
        // A pause as between a user's presses: the window's own timers run in between.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }

    if (hold <= 0) return 0;
    const int keys = int(hold * rate + 0.5);
    const int start = shown;
    std::vector<Time> sentAt;
    std::vector<double> latency(size_t(keys), -1);
    int maxBehind = 0;
    int distinct = 0;
    int lastSeen = start;
    const auto interval = std::chrono::microseconds(long(1e6 / rate));
    const Time t0 = Clock::now();
    auto look = [&] {
        const int code = ReadCode(probe, drawn);
        if (code > lastSeen) {
            ++distinct;
            lastSeen = code;
            const Time now = Clock::now();
            for (int j = 1; j <= std::min(code - start, int(sentAt.size())); ++j)
                if (latency[size_t(j - 1)] < 0)
                    latency[size_t(j - 1)] = Ms(now - sentAt[size_t(j - 1)]);
        }
    };
    while (int(sentAt.size()) < keys) {
        const Time due = t0 + interval * sentAt.size();
        if (Clock::now() >= due) {
            // How many presses still wait for their picture as the next comes.
            look();
            maxBehind = std::max(maxBehind, int(sentAt.size()) - (lastSeen - start));
            // What a keyboard's auto-repeat sends: a release and a press again.
            if (!sentAt.empty()) probe.Key(XK_Down, false);
            probe.Key(XK_Down, true);
            sentAt.push_back(Clock::now());
        }
        look();
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    probe.Key(XK_Down, false);
    const Time deadline = Clock::now() + std::chrono::seconds(60);
    while (lastSeen < start + keys) {
        if (Clock::now() > deadline) throw Failure("the held key's last picture did not show");
        look();
        probe.CheckAlive();
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    for (int j = 1; j <= keys; ++j)
        std::printf("HOLD_KEY %d %.2f\n", j, latency[size_t(j - 1)]);
    std::printf("HOLD keys %d shown %d max_behind %d catch_up_ms %.2f\n", keys, distinct, maxBehind,
                latency.back());
    return 0;
}

// --- stalls: how long the window does not answer while stepping through pictures.

struct Boxes
{
    std::optional<Window> up;
    Time upSince;
    Time lastChange;
    int count = 0;
    double upMs = 0;
    Time lastEscape;
};

int Stalls(Probe& probe, int items, const std::vector<std::string>& names, double pingMs)
{
    probe.Focus(probe.WaitForMain(20000));

    Boxes boxes;
    probe.onTopLevel = [&](const Probe::TopLevel& t) {
        if (t.mapped && !boxes.up) {
            boxes.up = t.window;
            boxes.upSince = t.at;
            boxes.lastChange = t.at;
            ++boxes.count;
            probe.Focus(t.window);
            probe.Tap(XK_Escape);
            boxes.lastEscape = Clock::now();
        } else if (!t.mapped && boxes.up && *boxes.up == t.window) {
            boxes.up.reset();
            boxes.upMs += Ms(t.at - boxes.upSince);
            boxes.lastChange = t.at;
            probe.Focus(probe.Main());
        }
    };
    double worst = 0;
    Time worstAt{};
    double stepWorst = 0;
    Time settleMark{}; // answers to pings sent after this count towards settling
    std::optional<Time> firstAnswer;
    bool settled = false;
    probe.onAnswer = [&](const Probe::Answer& a) {
        const double ms = Ms(a.answered - a.sent);
        if (ms > worst) {
            worst = ms;
            worstAt = a.sent;
        }
        stepWorst = std::max(stepWorst, ms);
        if (a.sent <= settleMark || boxes.up) return;
        // Two answers in a row: the second to a ping sent once the first was back, so that what
        // the window had queued behind the first is done too.
        if (!firstAnswer) {
            firstAnswer = a.answered;
        } else if (a.sent > *firstAnswer && a.sent > boxes.lastChange) {
            settled = true;
        }
    };
    auto settle = [&](Time from, double timeoutMs) {
        settleMark = from;
        firstAnswer.reset();
        settled = false;
        const Time deadline = from + std::chrono::microseconds(long(timeoutMs * 1000));
        while (!settled) {
            if (Clock::now() > deadline) throw Failure("the window did not settle");
            // An Escape that came before the box could take keys is sent again.
            if (boxes.up && Ms(Clock::now() - boxes.lastEscape) > 250) {
                probe.Focus(*boxes.up);
                probe.Tap(XK_Escape);
                boxes.lastEscape = Clock::now();
            }
            probe.Pump(pingMs);
        }
    };

    settle(Clock::now(), 60000);
    const int startBoxes = boxes.count;
    if (startBoxes) std::printf("START boxes %d\n", startBoxes);
    worst = 0;
    for (int i = 1; i < items; ++i) {
        const double boxBefore = boxes.upMs;
        const int countBefore = boxes.count;
        stepWorst = 0;
        const Time pressed = Clock::now();
        probe.Tap(XK_Down);
        settle(pressed, 120000);
        const double boxMs = boxes.upMs - boxBefore;
        const double settleMs = Ms(Clock::now() - pressed) - boxMs;
        const std::string name = size_t(i) < names.size() ? names[size_t(i)] : "";
        std::printf("STEP %d %.2f %.2f %.2f %d %s\n", i, settleMs, boxMs, stepWorst,
                    boxes.count - countBefore, name.c_str());
        std::fflush(stdout);
    }
    std::printf("WORST_STALL %.2f\n", worst);
    std::printf("BOXES %d %.2f\n", boxes.count - startBoxes, boxes.upMs);
    return 0;
}

// --- screenshots: resident memory after the screenshot window opened and closed N times.

// A field of /proc/PID/status in kB: VmRSS, or VmHWM (the peak), which shows that the
// full-size picture was really decoded in between.
long StatusKb(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return -1;
}

int Screenshots(Probe& probe, const Rect& frame, int times)
{
    probe.Focus(probe.WaitForMain(20000));

    std::optional<Window> shot;
    bool shotGone = false;
    std::string stray;
    probe.onTopLevel = [&](const Probe::TopLevel& t) {
        if (t.mapped) {
            if (probe.WindowName(t.window) == "Screenshot")
                shot = t.window;
            else
                stray = probe.WindowName(t.window);
        } else if (shot && *shot == t.window) {
            shotGone = true;
        }
    };
    Time settleMark{};
    std::optional<Time> firstAnswer;
    bool settled = false;
    probe.onAnswer = [&](const Probe::Answer& a) {
        if (a.sent <= settleMark) return;
        if (!firstAnswer)
            firstAnswer = a.answered;
        else if (a.sent > *firstAnswer)
            settled = true;
    };
    // Pings one after the other, not a stream: only settling is asked here.
    auto settle = [&] {
        settleMark = Clock::now();
        firstAnswer.reset();
        settled = false;
        const Time deadline = settleMark + std::chrono::seconds(60);
        while (!settled) {
            if (Clock::now() > deadline) throw Failure("the window did not settle");
            if (!stray.empty()) throw Failure("a window \"" + stray + "\" came up");
            probe.Pump(5);
        }
    };
    auto waitFor = [&](const std::function<bool()>& done, const char* what) {
        const Time deadline = Clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (Clock::now() > deadline)
                throw Failure(std::string("timed out waiting for ") + what);
            if (!stray.empty()) throw Failure("a window \"" + stray + "\" came up");
            probe.Pump(0);
        }
    };

    settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::printf("RSS after 0 %ld %ld\n", StatusKb(probe.Child(), "VmRSS"),
                StatusKb(probe.Child(), "VmHWM"));
    for (int k = 1; k <= times; ++k) {
        shot.reset();
        shotGone = false;
        probe.Click(frame.x + frame.w / 2, frame.y + frame.h / 2);
        waitFor([&] { return shot.has_value(); }, "the screenshot window");
        probe.Focus(*shot);
        settle(); // its activation loads the full-size picture
        // It opens at the size of no picture and grows to the picture (to the screen, for
        // this one): a window still that small never loaded it.
        waitFor([&] { return probe.Width(*shot) > 400; }, "the screenshot window's picture");
        probe.Tap(XK_Escape);
        waitFor([&] { return shotGone; }, "the screenshot window to close");
        probe.Focus(probe.Main());
        settle(); // the main window's activation: the catalogue and the preview again
        if (k == 1 || k % 10 == 0 || k == times) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::printf("RSS after %d %ld %ld\n", k, StatusKb(probe.Child(), "VmRSS"),
                        StatusKb(probe.Child(), "VmHWM"));
            std::fflush(stdout);
        }
    }
    return 0;
}

// --- slowdisc: keys, the pointer and closing on a disc that answers slowly.

bool NearAmber(unsigned long p)
{
    const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
    return std::abs(r - 251) < 40 && std::abs(g - 197) < 40 && b < 80;
}

// Whether slot k (from 1) carries the mark: amber text on the row through its middle.
bool Marked(Probe& probe, const std::vector<Rect>& slots, int k)
{
    const Rect& s = slots[size_t(k - 1)];
    int amber = 0;
    for (int dy : {s.h / 2 - 2, s.h / 2, s.h / 2 + 2})
        for (unsigned long p : probe.Row(s.x, s.y + dy, s.w))
            amber += NearAmber(p);
    return amber >= 3;
}

// Presses Down and times it to the mark on slot `next`, while the pointer, when `over` is set,
// keeps moving over the preview as a user's hand does; -1 when the mark did not come in time.
double TimeDown(Probe& probe, const std::vector<Rect>& slots, int next, const Rect* over,
                double timeoutMs)
{
    const Time pressed = Clock::now();
    probe.Key(XK_Down, true);
    probe.Key(XK_Down, false);
    const Time deadline = pressed + std::chrono::microseconds(long(timeoutMs * 1000));
    int step = 0;
    while (!Marked(probe, slots, next)) {
        if (Clock::now() > deadline) return -1;
        if (over) {
            // A few pixels to and fro in the frame's middle, every half a millisecond.
            probe.Move(over->x + over->w / 2 + (step++ % 2 ? 3 : -3), over->y + over->h / 2);
        }
        probe.CheckAlive();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return Ms(Clock::now() - pressed);
}

// The program on a disc whose every operation is slow and one of whose previews (the item on
// slot `hangSlot`) hangs when read: the first window and the filled list from the start, Down
// from slot to slot with the pointer moving over the preview, the second Down while that preview
// hangs, and the close while it still does, to the end of the process.
int SlowDisc(Probe& probe, const std::vector<Rect>& slots, const Rect& frame, const Rect& close,
             int hangSlot)
{
    const Time started = Clock::now();
    probe.Focus(probe.WaitForMain(60000));
    std::printf("FIRST_WINDOW %.2f\n", Ms(Clock::now() - started));
    std::fflush(stdout);
    const Time listDeadline = Clock::now() + std::chrono::seconds(120);
    while (!Marked(probe, slots, 1)) {
        if (Clock::now() > listDeadline) throw Failure("the list was not filled");
        probe.CheckAlive();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("LIST_FILLED %.2f\n", Ms(Clock::now() - started));
    std::fflush(stdout);

    // Slot by slot to the one before the hanging preview, the pointer moving over the preview.
    for (int k = 2; k < hangSlot; ++k) {
        const double ms = TimeDown(probe, slots, k, &frame, 10000);
        if (ms < 0) throw Failure("the mark did not reach slot " + std::to_string(k));
        std::printf("KEY %d %.2f\n", k, ms);
        std::fflush(stdout);
    }
    // Onto the item whose preview hangs, then past it while its read still hangs.
    for (int k = hangSlot; k <= hangSlot + 1; ++k) {
        const double ms = TimeDown(probe, slots, k, &frame, 10000);
        if (ms < 0) throw Failure("the mark did not reach slot " + std::to_string(k));
        std::printf("%s %d %.2f\n", k == hangSlot ? "KEY" : "HANG_KEY", k, ms);
        std::fflush(stdout);
    }
    // Its read still hangs (for as long as the disc makes it): the window is closed meanwhile.
    const Time clicked = Clock::now();
    probe.Click(close.x + close.w / 2, close.y + close.h / 2);
    const double ended = probe.WaitForEnd(60000);
    std::printf("CLOSE %.2f\n", ended < 0 ? -1 : Ms(Clock::now() - clicked));
    std::fflush(stdout);
    return 0;
}

int Usage()
{
    std::fprintf(
        stderr,
        "usage: pictureprobe steps --frame X,Y,W,H --picture W,H [--steps N] [--warmup N]\n"
        "                          [--hold SECONDS] [--rate PER_SECOND] -- PROGRAM [ARGS...]\n"
        "       pictureprobe stalls --items N [--names FILE] [--ping-ms MS] -- PROGRAM [ARGS...]\n"
        "       pictureprobe screenshots --frame X,Y,W,H [--times N] -- PROGRAM [ARGS...]\n"
        "       pictureprobe slowdisc --frame X,Y,W,H --slots FILE --close X,Y,W,H --hang-slot K\n"
        "                             -- PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    const std::string mode = argv[1];
    std::map<std::string, std::string> options;
    int first = 2;
    while (first < argc && std::string(argv[first]) != "--") {
        if (first + 1 >= argc || std::strncmp(argv[first], "--", 2) != 0) return Usage();
        options[argv[first] + 2] = argv[first + 1];
        first += 2;
    }
    if (first + 1 >= argc) return Usage();
    auto number = [&](const char* name, double fallback) {
        const auto it = options.find(name);
        return it == options.end() ? fallback : std::strtod(it->second.c_str(), nullptr);
    };
    Rect frame;
    if (options.count("frame") && std::sscanf(options["frame"].c_str(), "%d,%d,%d,%d", &frame.x,
                                              &frame.y, &frame.w, &frame.h) != 4)
        return Usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "pictureprobe: cannot open the display\n");
        return 1;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "pictureprobe: the X server has no XTest\n");
        return 1;
    }
    int pw = 0, ph = 0;
    if (mode == "steps" && (!options.count("frame") ||
                            std::sscanf(options["picture"].c_str(), "%d,%d", &pw, &ph) != 2))
        return Usage();
    if (mode == "screenshots" && !options.count("frame")) return Usage();
    std::vector<Rect> slots;
    Rect close;
    if (mode == "slowdisc") {
        std::ifstream in(options["slots"]);
        Rect r;
        std::string line;
        while (std::getline(in, line))
            if (std::sscanf(line.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) == 4)
                slots.push_back(r);
        if (slots.size() != 25 || !options.count("frame") ||
            std::sscanf(options["close"].c_str(), "%d,%d,%d,%d", &close.x, &close.y, &close.w,
                        &close.h) != 4)
            return Usage();
    }
    if (mode != "steps" && mode != "stalls" && mode != "screenshots" && mode != "slowdisc")
        return Usage();
    Probe probe(display);
    try {
        if (mode != "steps" && mode != "slowdisc") probe.WatchRoot();
        probe.Start(argv + first + 1);
        int status = 2;
        if (mode == "steps") {
            status = Steps(probe, frame, pw, ph, int(number("steps", 50)), int(number("warmup", 3)),
                           number("hold", 0), number("rate", 30));
        } else if (mode == "stalls") {
            std::vector<std::string> names;
            if (options.count("names")) {
                std::ifstream in(options["names"]);
                std::string line;
                while (std::getline(in, line))
                    names.push_back(line);
            }
            status = Stalls(probe, int(number("items", 0)), names, number("ping-ms", 2));
        } else if (mode == "slowdisc") {
            status = SlowDisc(probe, slots, frame, close, int(number("hang-slot", 10)));
            XCloseDisplay(display);
            return status;
        } else {
            status = Screenshots(probe, frame, int(number("times", 100)));
        }
        probe.Stop();
        XCloseDisplay(display);
        return status;
    } catch (const Failure& f) {
        std::fprintf(stderr, "pictureprobe: %s\n", f.what());
        return 1;
    }
}
