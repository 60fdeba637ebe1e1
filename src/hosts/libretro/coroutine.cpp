#include "hosts/libretro/coroutine.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define KELVORA_ASAN 1
#endif

namespace {

// Below the yielding frame's locals lie the saved registers' pushes and the
// call into swapcontext; everything within this much is copied with it.
constexpr size_t kBelowFrame = 4096;

size_t pageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// The suspended frames hold the sanitizer's poisoned red zones: copied byte
// by byte without its checks.
#if KELVORA_ASAN
__attribute__((no_sanitize_address))
#endif
void copyBytes(unsigned char* to, const unsigned char* from, size_t n) {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
}

void startSwitch([[maybe_unused]] void** fake, [[maybe_unused]] const void* bottom, [[maybe_unused]] size_t size) {
#if KELVORA_ASAN
    __sanitizer_start_switch_fiber(fake, bottom, size);
#endif
}

void finishSwitch([[maybe_unused]] void* fake, [[maybe_unused]] const void** bottom, [[maybe_unused]] size_t* size) {
#if KELVORA_ASAN
    __sanitizer_finish_switch_fiber(fake, bottom, size);
#endif
}

}  // namespace

Coroutine::Coroutine(std::function<void()> body) : body_(std::move(body)) {
    // A guard page below the stack: running off its end faults at once.
    const size_t guard = pageSize();
    void* m = mmap(nullptr, guard + kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    mapping_ = static_cast<unsigned char*>(m);
    mprotect(mapping_, guard, PROT_NONE);
    stack_ = mapping_ + guard;
    getcontext(&self_);
    self_.uc_stack.ss_sp = stack_;
    self_.uc_stack.ss_size = kStackBytes;
    self_.uc_link = &caller_;
    const auto address = reinterpret_cast<uintptr_t>(this);
    makecontext(&self_, reinterpret_cast<void (*)()>(&Coroutine::start), 2, static_cast<unsigned>(address),
                static_cast<unsigned>(static_cast<uint64_t>(address) >> 32));
}

Coroutine::~Coroutine() { munmap(mapping_, pageSize() + kStackBytes); }

void Coroutine::start(unsigned low, unsigned high) {
    auto* self = reinterpret_cast<Coroutine*>((static_cast<uint64_t>(high) << 32) | low);
    finishSwitch(nullptr, &self->callerBottom_, &self->callerSize_);
    self->body_();
    self->finished_ = true;
    // Leaving for good: the sanitizer forgets this stack.
    startSwitch(nullptr, self->callerBottom_, self->callerSize_);
    // uc_link goes back to the caller.
}

void Coroutine::resume() {
    if (finished_) return;
    startSwitch(&fakeStack_, stack_, kStackBytes);
    swapcontext(&caller_, &self_);
    finishSwitch(fakeStack_, nullptr, nullptr);
}

void Coroutine::yield() {
    unsigned char here = 0;
    const uintptr_t below = reinterpret_cast<uintptr_t>(&here) - kBelowFrame;
    suspendedAt_ = below < reinterpret_cast<uintptr_t>(stack_) ? stack_ : reinterpret_cast<unsigned char*>(below);
    void* fake = nullptr;
    startSwitch(&fake, callerBottom_, callerSize_);
    swapcontext(&self_, &caller_);
    finishSwitch(fake, &callerBottom_, &callerSize_);
}

void Coroutine::save(Snapshot& out) const {
    out.finished = finished_;
    out.context = self_;
    // Finished, or not yet begun: no frame of the body stands on the stack.
    if (finished_ || !suspendedAt_) {
        out.stack.clear();
        return;
    }
    out.stack.resize(static_cast<size_t>(top() - suspendedAt_));
    copyBytes(out.stack.data(), suspendedAt_, out.stack.size());
}

void Coroutine::restore(const Snapshot& in) {
    finished_ = in.finished;
    if (finished_) return;
    // The context's pointer to its own floating-point area points into
    // self_, which stays where it is: only the bytes come back.
    self_ = in.context;
#if defined(__x86_64__)
    self_.uc_mcontext.fpregs = &self_.__fpregs_mem;
#endif
    suspendedAt_ = in.stack.empty() ? nullptr : top() - in.stack.size();
#if KELVORA_ASAN
    // The frames put back have their red zones where the sanitizer no longer
    // knows them.
    __asan_unpoison_memory_region(stack_, kStackBytes);
#endif
    copyBytes(suspendedAt_, in.stack.data(), in.stack.size());
}
