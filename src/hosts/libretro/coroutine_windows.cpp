// The coroutine on 64-bit Windows, which has no ucontext: a context switch of
// our own that pushes what the Windows x64 calling convention says a call
// keeps (rbx, rbp, rdi, rsi, r12-r15, xmm6-xmm15) and the thread's record of
// its stack (its bounds, which the unwinder of C++ exceptions checks frames
// against, and the head of the system's own list of handlers, which Wine
// keeps there and would take for a frame of this stack) onto the stack it
// leaves, and pops them from the stack it goes on. A suspended body is then its stack's bytes and one pointer: the
// quick snapshots copy them aside and put them back as on Linux.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "hosts/libretro/coroutine.h"

extern "C" {
// Saves this side's stack pointer in *saveTo and goes on at goTo.
void kelvoraSwitchStacks(void** saveTo, void* goTo);
// Where a new stack begins: rbx holds its coroutine.
void kelvoraStackBegins();
}

asm(R"(
    .text
    .globl kelvoraSwitchStacks
    .def kelvoraSwitchStacks; .scl 2; .type 32; .endef
kelvoraSwitchStacks:
    pushq %rbp
    pushq %rbx
    pushq %rdi
    pushq %rsi
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    pushq %gs:8
    pushq %gs:16
    pushq %gs:0x1478
    pushq %gs:0
    subq $168, %rsp
    movaps %xmm6, 0(%rsp)
    movaps %xmm7, 16(%rsp)
    movaps %xmm8, 32(%rsp)
    movaps %xmm9, 48(%rsp)
    movaps %xmm10, 64(%rsp)
    movaps %xmm11, 80(%rsp)
    movaps %xmm12, 96(%rsp)
    movaps %xmm13, 112(%rsp)
    movaps %xmm14, 128(%rsp)
    movaps %xmm15, 144(%rsp)
    movq %rsp, (%rcx)
    movq %rdx, %rsp
    movaps 0(%rsp), %xmm6
    movaps 16(%rsp), %xmm7
    movaps 32(%rsp), %xmm8
    movaps 48(%rsp), %xmm9
    movaps 64(%rsp), %xmm10
    movaps 80(%rsp), %xmm11
    movaps 96(%rsp), %xmm12
    movaps 112(%rsp), %xmm13
    movaps 128(%rsp), %xmm14
    movaps 144(%rsp), %xmm15
    addq $168, %rsp
    popq %gs:0
    popq %gs:0x1478
    popq %gs:16
    popq %gs:8
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rsi
    popq %rdi
    popq %rbx
    popq %rbp
    ret

    .globl kelvoraStackBegins
    .def kelvoraStackBegins; .scl 2; .type 32; .endef
kelvoraStackBegins:
    movq %rbx, %rcx
    andq $-16, %rsp
    subq $32, %rsp
    call kelvoraCoroutineBegins
    ud2
)");

// What kelvoraSwitchStacks pushes, from the return address down.
constexpr size_t kRegisters = 8, kStackRecord = 4, kVectorBytes = 168;

struct CoroutineEntry {
    // The frame that the first switch onto a fresh stack pops.
    static void layFirstFrame(Coroutine& self) {
        // The first switch onto the stack pops this as if the body had been
        // switched away from: the return address is where the stack begins,
        // 8 bytes off 16 as after a call.
        auto* slot = reinterpret_cast<uint64_t*>(self.top() - 72);
        slot[0] = reinterpret_cast<uint64_t>(&kelvoraStackBegins);
        uint64_t* const registers = slot - kRegisters;  // r15 .. rbp
        for (size_t i = 0; i < kRegisters; ++i) registers[i] = 0;
        registers[kRegisters - 2] = reinterpret_cast<uint64_t>(&self);  // rbx
        uint64_t* const record = registers - kStackRecord;
        record[3] = reinterpret_cast<uint64_t>(self.top());     // the stack's base, its top
        record[2] = reinterpret_cast<uint64_t>(self.stack_);    // its limit
        record[1] = reinterpret_cast<uint64_t>(self.mapping_);  // where its allocation begins
        record[0] = ~uint64_t(0);                               // no handlers: the list's end
        auto* vectors = reinterpret_cast<unsigned char*>(record) - kVectorBytes;
        for (size_t i = 0; i < kVectorBytes; ++i) vectors[i] = 0;
        self.self_.stackPointer = vectors;
    }
    static void begin(Coroutine* self) {
        const auto address = reinterpret_cast<uintptr_t>(self);
        Coroutine::start(static_cast<unsigned>(address), static_cast<unsigned>(static_cast<uint64_t>(address) >> 32));
    }
};

extern "C" void kelvoraCoroutineBegins(Coroutine* self) { CoroutineEntry::begin(self); }

namespace {

// Below the yielding frame's locals lie the switch's pushes; everything
// within this much is copied with it.
constexpr size_t kBelowFrame = 4096;
constexpr size_t kGuardBytes = 4096;

}  // namespace

Coroutine::Coroutine(std::function<void()> body) : body_(std::move(body)) {
    // A guard page below the stack: running off its end faults at once.
    void* m = VirtualAlloc(nullptr, kGuardBytes + kStackBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!m) throw std::bad_alloc();
    mapping_ = static_cast<unsigned char*>(m);
    DWORD before;
    VirtualProtect(mapping_, kGuardBytes, PAGE_NOACCESS, &before);
    stack_ = mapping_ + kGuardBytes;
    CoroutineEntry::layFirstFrame(*this);
}

Coroutine::~Coroutine() { VirtualFree(mapping_, 0, MEM_RELEASE); }

void Coroutine::start(unsigned low, unsigned high) {
    auto* self = reinterpret_cast<Coroutine*>((static_cast<uint64_t>(high) << 32) | low);
    self->body_();
    self->finished_ = true;
    // Back to the caller for good: nothing resumes a finished body.
    kelvoraSwitchStacks(&self->self_.stackPointer, self->caller_.stackPointer);
}

void Coroutine::resume() {
    if (finished_) return;
    kelvoraSwitchStacks(&caller_.stackPointer, self_.stackPointer);
}

void Coroutine::yield() {
    unsigned char here = 0;
    const uintptr_t below = reinterpret_cast<uintptr_t>(&here) - kBelowFrame;
    suspendedAt_ = below < reinterpret_cast<uintptr_t>(stack_) ? stack_ : reinterpret_cast<unsigned char*>(below);
    kelvoraSwitchStacks(&self_.stackPointer, caller_.stackPointer);
}

void Coroutine::save(Snapshot& out) const {
    out.finished = finished_;
    out.context = self_;
    // Finished, or not yet begun: no frame of the body stands on the stack.
    if (finished_ || !suspendedAt_) {
        out.stack.clear();
        return;
    }
    out.stack.assign(suspendedAt_, top());
}

void Coroutine::restore(const Snapshot& in) {
    finished_ = in.finished;
    if (finished_) return;
    if (in.stack.empty()) {
        // Not yet begun: it begins again from its first frame.
        suspendedAt_ = nullptr;
        CoroutineEntry::layFirstFrame(*this);
        return;
    }
    self_ = in.context;
    suspendedAt_ = top() - in.stack.size();
    std::copy(in.stack.begin(), in.stack.end(), suspendedAt_);
}
