// The game on a stack of its own, for the libretro core: the front end calls
// the core once a frame and the game's loops block, so the core runs the game
// here and switches back to the front end at each frame. One thread only: the
// game's globals are never touched by two at once, and the stack can be
// copied aside and put back, which is how the core takes its quick save
// states. Called by the libretro host only.
#pragma once

#if defined(_WIN32)
// Windows has no ucontext: a suspended side is the stack pointer below which
// its registers were pushed, on its own stack.
struct StackContext {
    void* stackPointer = nullptr;
};
using MachineContext = StackContext;
#else
#include <ucontext.h>
using MachineContext = ucontext_t;
#endif

#include <cstddef>
#include <functional>
#include <vector>

class Coroutine {
public:
    // The game's deepest call with the sanitizers' frames is a few tens of KiB.
    static constexpr size_t kStackBytes = 512 * 1024;

    explicit Coroutine(std::function<void()> body);
    // The body must have returned: a body that yields for ever is unwound by
    // its owner first (the host throws from yield()).
    ~Coroutine();
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    // From outside: runs the body until it yields or returns.
    void resume();
    // From inside the body: back to whoever called resume().
    void yield();
    bool finished() const { return finished_; }
    // The body has run up to a yield at least once.
    bool begun() const { return finished_ || suspendedAt_ != nullptr; }

    // The body as it stands, suspended in yield(): its stack and registers.
    // Good for this process and this coroutine only.
    struct Snapshot {
        std::vector<unsigned char> stack;  // from the saved stack pointer to the top
        MachineContext context;
        bool finished = false;
    };
    void save(Snapshot& out) const;
    void restore(const Snapshot& in);

private:
    friend struct CoroutineEntry;  // where a new stack begins, on Windows
    static void start(unsigned low, unsigned high);
    unsigned char* top() const { return stack_ + kStackBytes; }

    std::function<void()> body_;
    unsigned char* mapping_ = nullptr;  // a guard page, then the stack
    unsigned char* stack_ = nullptr;
    MachineContext caller_{}, self_{};
    unsigned char* suspendedAt_ = nullptr;  // the body's stack pointer, near enough, while it yields
    bool finished_ = false;
    // The sanitizer's record of the stack being switched away from.
    void* fakeStack_ = nullptr;
    const void* callerBottom_ = nullptr;
    size_t callerSize_ = 0;
};
