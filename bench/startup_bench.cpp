// Start-up: from the program's process start until both the main panel and the graph are mapped on
// the X display in DISPLAY (an Xvfb serves). Each iteration starts the real program and ends it.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Passed on to posix_spawn, so the started program inherits DISPLAY and opens its windows on the
// same server this process polls.
extern char** environ;

namespace {

// One X connection, held for the whole benchmark and polled by walking the window tree. A failed
// connection leaves root_ at 0, which ok() reports; check it before calling Mapped.
class Display {
public:
    Display() : connection_(xcb_connect(nullptr, nullptr))
    {
        // xcb_connect returns a connection object even on failure, so the error has to be asked
        // for, and the destructor disconnects in either case.
        if (xcb_connection_has_error(connection_) == 0)
            root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // Needs root_ set first: without it Atom gives XCB_ATOM_NONE and sends no request.
        utf8Name_ = Atom("_NET_WM_NAME");
        utf8String_ = Atom("UTF8_STRING");
    }
    ~Display() { xcb_disconnect(connection_); }
    bool ok() const { return root_ != 0; }

    // Whether a viewable window with this title exists, at the top or one level below (a window
    // manager's frame).
    bool Mapped(const std::string& title) { return Search(root_, title, 3); }

private:
    xcb_atom_t Atom(const char* name)
    {
        if (!root_)
            return XCB_ATOM_NONE;
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    // Tries the UTF-8 title first, then the older WM_NAME. A property that is absent, empty or of
    // another type yields no bytes and moves on to the next; an empty result means no title was
    // found.
    std::string Title(xcb_window_t window)
    {
        const std::pair<xcb_atom_t, xcb_atom_t> names[] = {{utf8Name_, utf8String_}, {XCB_ATOM_WM_NAME, XCB_ATOM_STRING}};
        for (const auto& [property, type] : names) {
            // The length counts 32-bit units, so 256 reads at most 1024 bytes of title.
            auto* reply = xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, window, property, type, 0, 256), nullptr);
            std::string title;
            if (reply && xcb_get_property_value_length(reply) > 0)
                title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                             static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
            if (!title.empty())
                return title;
        }
        return {};
    }

    // Viewable means that the window and all its ancestors are mapped; a mapped window inside an
    // unmapped parent does not count.
    bool Viewable(xcb_window_t window)
    {
        auto* reply = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }

    // Depth-first; depth is the number of levels still to visit. Called with 3, it checks the
    // root's children (3), their children (2) and the grandchildren (1), then stops.
    bool Search(xcb_window_t parent, const std::string& title, int depth)
    {
        // Windows can vanish between two requests; one that is gone gives no reply, and its branch
        // counts as holding no match.
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr);
        if (!tree)
            return false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        // Copied because the children lie inside the reply, which is freed before the recursion.
        const std::vector<xcb_window_t> list(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
        for (xcb_window_t child : list) {
            if (Title(child) == title && Viewable(child))
                return true;
            if (depth > 1 && Search(child, title, depth - 1))
                return true;
        }
        return false;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t utf8Name_ = XCB_ATOM_NONE;
    xcb_atom_t utf8String_ = XCB_ATOM_NONE;
};

void BM_StartUpToBothWindowsMapped(benchmark::State& state)
{
    Display display;
    if (!display.ok()) {
        state.SkipWithError("no X display: run under Xvfb with DISPLAY set");
        return;
    }
    char program[] = KINORA_PROGRAM_PATH;
    char* argv[] = {program, nullptr};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the program");
            return;
        }
        bool panel = false;
        bool graph = false;
        while (!(panel && graph)) {
            // A window once seen stays counted and is not searched for again, so the two may
            // appear in either order.
            panel = panel || display.Mapped("Kinora - главная панель");
            graph = graph || display.Mapped("Kinora - график");
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
                state.SkipWithError("the windows did not appear within 20 s");
                return;
            }
            // The pause keeps polling from loading the X server while the program starts; it also
            // limits the resolution to about half a millisecond plus one search.
            if (!(panel && graph))
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // Taken before the kill, so ending the program is not part of the figure.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        kill(pid, SIGKILL);
        // Reaps the killed process, so that it has ended before the next iteration starts another.
        waitpid(pid, nullptr, 0);
    }
}
// Manual time makes the benchmark report the value given to SetIterationTime instead of its own
// clock, which would include the kill and the wait.
BENCHMARK(BM_StartUpToBothWindowsMapped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
