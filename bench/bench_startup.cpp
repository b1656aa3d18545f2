// Prints how long the desk takes from its start to its mapped main window,
// against a minimal Qt Widgets program that shows one window of the same size
// with a button. Both are started in alternating pairs on the X server that
// DISPLAY names (an Xvfb without a window manager), each in a fresh working
// folder with its own runtime folder and the stand-in payment library
// unconfigured. The time runs from just before the exec to the MapNotify of
// the program's first top-level window, as the X server sends it to this
// program, which watches the root window and creates nothing.
//
//   bench_startup PAIRS DESK BASELINE
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
const std::chrono::seconds patience(30);

[[noreturn]] void fail(const std::string& text)
{
    std::fprintf(stderr, "bench_startup: %s\n", text.c_str());
    std::exit(1);
}

// The next event from the X server, or null when none came in time.
xcb_generic_event_t* nextEvent(xcb_connection_t* x, Clock::time_point deadline)
{
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(x))
            return event;
        if (xcb_connection_has_error(x))
            fail("the X connection broke");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return nullptr;
        pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
        if (poll(&fd, 1, int(left.count())) < 0 && errno != EINTR)
            fail("poll failed");
    }
}

// Starts `program` in a fresh working folder and returns the milliseconds to
// the map of its first top-level window; the program is ended after it.
double startUntilMapped(xcb_connection_t* x, const std::string& program)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
                                         / ("bench_startup." + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "work");
    std::filesystem::create_directories(folder / "runtime");
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0)
        fail("fork failed");
    if (child == 0) {
        if (chdir((folder / "work").c_str()) != 0)
            _exit(127);
        setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
        unsetenv("RIZUZURUZ_SIM");
        unsetenv("RIZUZURUZ_SIM_LOG");
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    double ms = -1;
    int status = 0;
    bool ended = false;
    const Clock::time_point deadline = start + patience;
    while (ms < 0 && Clock::now() < deadline) {
        // A program that ends before its window is mapped has failed: no
        // point in waiting out the patience. An event wakes the wait at once,
        // so the look every 100 ms costs the measurement nothing.
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        xcb_generic_event_t* event = nextEvent(x, std::min(deadline, Clock::now() + std::chrono::milliseconds(100)));
        if (!event)
            continue;
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY
            && !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect)
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::free(event);
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    std::filesystem::remove_all(folder);
    // Maps and unmaps of the ended program are no part of the next start.
    while (xcb_generic_event_t* event = nextEvent(x, Clock::now() + std::chrono::milliseconds(50)))
        std::free(event);
    if (ended)
        fail(program + " ended before it mapped a window, "
             + (WIFEXITED(status) ? "with exit code " + std::to_string(WEXITSTATUS(status))
                                  : "of signal " + std::to_string(WTERMSIG(status)))
             + "; its messages are above");
    if (ms < 0)
        fail(program + " mapped no window");
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        fail("usage: bench_startup PAIRS DESK BASELINE");
    const int pairs = std::atoi(argv[1]);
    // Each program runs in a folder of its own.
    const std::string desk = std::filesystem::absolute(argv[2]);
    const std::string baseline = std::filesystem::absolute(argv[3]);

    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x))
        fail("cannot connect to the X server");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t* error =
            xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        fail("cannot watch the root window");
    }

    // One unmeasured pair: the first start also fills the file caches.
    startUntilMapped(x, desk);
    startUntilMapped(x, baseline);
    std::vector<double> deskMs, baselineMs;
    for (int i = 0; i < pairs; ++i) {
        deskMs.push_back(startUntilMapped(x, desk));
        baselineMs.push_back(startUntilMapped(x, baseline));
    }
    const double d = median(deskMs);
    const double b = median(baselineMs);
    std::printf("start to the mapped main window: %.1f ms, minimal Qt Widgets program %.1f ms: %.2fx"
                " (median of %d alternating pairs)\n",
                d, b, d / b, pairs);
    xcb_disconnect(x);
    return 0;
}
