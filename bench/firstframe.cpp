// firstframe: how long a program takes from its start to its first painted frame on the screen,
// and, when asked, until its window shows what it shows at rest.
//
//   firstframe [--at X,Y] [--timeout-ms N] [--io] [--rest FILE | --save-rest FILE]
//              [--click X,Y --watch X,Y] PROGRAM [ARGS...]
//
// Reads the screen's pixel at X,Y (default 510,405, the middle of a window at 110,105 of 800 by
// 600), starts PROGRAM, and polls that one pixel until it differs from what was there before;
// then prints the milliseconds since the start as "FIRST_FRAME_MS <ms> <r>,<g>,<b>", and the
// start on the system's monotonic clock as "START_MONOTONIC_MS <ms>", to set beside what a drive
// logged. With --rest it then polls the window's section captions, list, preview and
// description (not the sub-item bar, whose captions blink) until they are what FILE holds, and
// prints "AT_REST_MS <ms>": the catalogue on screen. --save-rest writes those parts to FILE once
// they have stayed the same for a second, from a start that has every file in memory. With
// --click, once at rest it clicks at that point (through XTest, as a user's button) and watches
// the pixel at --watch for two seconds: "CLICK_SHOWN_MS <ms>" is when it last changed, the
// window the click opened drawn whole (the screenshot window's picture, say). Last it
// ends the program, and waits for the pixel to show the old colour again, so that the next run
// starts on the same screen. Exit status: 0 measured, 1 timed out or the program died first,
// 2 usage.
//
// Reading a 1 by 1 image is one short round trip to the X server, cheap enough to poll every
// quarter of a millisecond without taking the program's time; the window's parts are polled
// every 5 milliseconds.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

unsigned long PixelAt(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0UL;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

std::string Rgb(Display* display, unsigned long pixel)
{
    XColor colour{};
    colour.pixel = pixel;
    XQueryColor(display, DefaultColormap(display, DefaultScreen(display)), &colour);
    return std::to_string(colour.red >> 8) + "," + std::to_string(colour.green >> 8) + "," +
           std::to_string(colour.blue >> 8);
}

// The parts of the window that show the catalogue, on the screen of a window at 110,105 (the
// 1-pixel frame, then the working area 109 pixels down): the section captions (without the
// markers at their left, which follow the mouse), the list, the preview and the description.
struct Part
{
    int x, y, width, height;
};
constexpr Part kRestParts[] = {
    {110 + 1 + 35, 105 + 1 + 109 + 42, 144, 224},
    {110 + 1 + 184, 105 + 1 + 109 + 43, 296, 436},
    {110 + 1 + 492, 105 + 1 + 109 + 43, 296, 221},
    {110 + 1 + 492, 105 + 1 + 109 + 275, 296, 204},
};

// The pixels of those parts, one after another.
std::vector<char> RestPixels(Display* display)
{
    std::vector<char> pixels;
    for (const Part& p : kRestParts) {
        XImage* image =
            XGetImage(display, DefaultRootWindow(display), p.x, p.y, static_cast<unsigned>(p.width),
                      static_cast<unsigned>(p.height), AllPlanes, ZPixmap);
        if (!image) return {};
        for (int row = 0; row < p.height; ++row)
            for (int col = 0; col < p.width; ++col) {
                const unsigned long pixel = XGetPixel(image, col, row) & 0xffffffUL;
                pixels.push_back(static_cast<char>(pixel));
                pixels.push_back(static_cast<char>(pixel >> 8));
                pixels.push_back(static_cast<char>(pixel >> 16));
            }
        XDestroyImage(image);
    }
    return pixels;
}

// Ends the child and reaps it: a polite request first, so that it leaves the display cleanly.
void Stop(pid_t child)
{
    kill(child, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        if (waitpid(child, nullptr, WNOHANG) == child) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// read_bytes of `pid` and of all its descendants alive now.
long long ReadBytes(pid_t pid)
{
    long long total = 0;
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    for (std::string key; io >> key;) {
        long long value = 0;
        io >> value;
        if (key == "read_bytes:") total += value;
    }
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    for (pid_t child = 0; children >> child;)
        total += ReadBytes(child);
    return total;
}

int Usage()
{
    std::fprintf(stderr, "usage: firstframe [--at X,Y] [--timeout-ms N] [--io] [--rest FILE | "
                         "--save-rest FILE] [--click X,Y --watch X,Y] PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int x = 510, y = 405;
    long timeoutMs = 20000;
    bool io = false;
    std::string restFile;
    bool saveRest = false;
    int clickX = -1, clickY = -1, watchX = -1, watchY = -1;
    int first = 1;
    while (first < argc && std::strncmp(argv[first], "--", 2) == 0) {
        const std::string option = argv[first];
        if (option == "--io") {
            io = true;
            ++first;
            continue;
        }
        if (first + 1 >= argc) return Usage();
        const char* value = argv[first + 1];
        if (option == "--at") {
            if (std::sscanf(value, "%d,%d", &x, &y) != 2) return Usage();
        } else if (option == "--click") {
            if (std::sscanf(value, "%d,%d", &clickX, &clickY) != 2) return Usage();
        } else if (option == "--watch") {
            if (std::sscanf(value, "%d,%d", &watchX, &watchY) != 2) return Usage();
        } else if (option == "--rest" || option == "--save-rest") {
            restFile = value;
            saveRest = option == "--save-rest";
        } else if (option == "--timeout-ms") {
            timeoutMs = std::strtol(value, nullptr, 10);
            if (timeoutMs <= 0) return Usage();
        } else {
            return Usage();
        }
        first += 2;
    }
    if (first >= argc) return Usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "firstframe: cannot open the display %s\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(DISPLAY not set)");
        return 1;
    }
    const unsigned long before = PixelAt(display, x, y);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("firstframe: fork");
        return 1;
    }
    if (child == 0) {
        // The program must not share our connection to the X server.
        close(ConnectionNumber(display));
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "firstframe: cannot run %s: %s\n", argv[first], std::strerror(errno));
        _exit(127);
    }

    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    unsigned long now = before;
    while ((now = PixelAt(display, x, y)) == before) {
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "firstframe: nothing painted at %d,%d within %ld ms\n", x, y,
                         timeoutMs);
            Stop(child);
            return 1;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "firstframe: %s ended (status %d) before painting\n", argv[first],
                         status);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const long long readBytes = io ? ReadBytes(child) : 0;
    std::printf("FIRST_FRAME_MS %.1f %s\n", ms, Rgb(display, now).c_str());
    std::printf("START_MONOTONIC_MS %.3f\n",
                std::chrono::duration<double, std::milli>(start.time_since_epoch()).count());
    if (io) std::printf("READ_BYTES %lld\n", readBytes);
    std::fflush(stdout);

    if (!restFile.empty()) {
        std::vector<char> rest;
        if (!saveRest) {
            std::ifstream in(restFile, std::ios::binary);
            rest.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (rest.empty()) {
                std::fprintf(stderr, "firstframe: no window at rest in %s\n", restFile.c_str());
                Stop(child);
                return 1;
            }
        }
        auto stillSince = Clock::now();
        std::vector<char> last;
        for (;;) {
            std::vector<char> pixels = RestPixels(display);
            if (!saveRest && pixels == rest) {
                std::printf(
                    "AT_REST_MS %.1f\n",
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                break;
            }
            if (saveRest) {
                if (pixels != last) {
                    last = std::move(pixels);
                    stillSince = Clock::now();
                } else if (Clock::now() - stillSince > std::chrono::seconds(1)) {
                    std::ofstream(restFile, std::ios::binary)
                        .write(last.data(), std::streamsize(last.size()));
                    std::printf(
                        "AT_REST_MS %.1f\n",
                        std::chrono::duration<double, std::milli>(stillSince - start).count());
                    break;
                }
            }
            if (Clock::now() > deadline || waitpid(child, nullptr, WNOHANG) == child) {
                std::fprintf(stderr, "firstframe: the window did not come to rest within %ld ms\n",
                             timeoutMs);
                Stop(child);
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::fflush(stdout);
    }

    if (clickX >= 0 && watchX >= 0) {
        unsigned long seen = PixelAt(display, watchX, watchY);
        XTestFakeMotionEvent(display, -1, clickX, clickY, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        const auto clicked = Clock::now();
        auto changed = clicked;
        bool any = false;
        while (Clock::now() - clicked < std::chrono::seconds(2)) {
            const unsigned long pixel = PixelAt(display, watchX, watchY);
            if (pixel != seen) {
                seen = pixel;
                changed = Clock::now();
                any = true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (!any) {
            std::fprintf(stderr, "firstframe: nothing changed at %d,%d after the click\n", watchX,
                         watchY);
            Stop(child);
            return 1;
        }
        std::printf("CLICK_SHOWN_MS %.1f\n",
                    std::chrono::duration<double, std::milli>(changed - clicked).count());
        std::printf("CLICK_MONOTONIC_MS %.3f\n",
                    std::chrono::duration<double, std::milli>(clicked.time_since_epoch()).count());
        std::fflush(stdout);
    }

    Stop(child);
    const auto cleared = Clock::now() + std::chrono::seconds(5);
    while (PixelAt(display, x, y) != before) {
        if (Clock::now() > cleared) {
            std::fprintf(stderr, "firstframe: the window did not go away\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XCloseDisplay(display);
    return 0;
}
