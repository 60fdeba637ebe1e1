#include "app/session_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/messages.h"
#include "app/png_writer.h"
#include "platform/graphics.h"
#include "platform/host/steady_clock.h"
#include "platform/keyboard_buffer.h"
#include "platform/process_end.h"
#include "platform/screen.h"
#include "platform/virtual_clock.h"
#include "state/game_state.h"

namespace {

// A recording notes the screen and the game state this often, in reads.
constexpr long kCheckEvery = 1000;
// A wait of a hand-written script, with no WAIT line, in the window.
constexpr int64_t kUnnotedWaitMillis = 1000;

}  // namespace

const SessionHost* SessionHost::running_ = nullptr;

SessionHost::SessionHost(Host& inner, RunPlan& plan) : inner_(inner), plan_(plan) {
    running_ = this;
    if (plan_.script) {
        feed_.emplace(plan_.script->lines);
        const std::vector<ScriptLine>& lines = plan_.script->lines;
        const std::vector<ScriptCheck>& checks = plan_.script->checks;
        if (!lines.empty() && !lines.back().key && !checks.empty() && checks.back().read == lines.back().read)
            finalCheck_ = &checks.back();
    }
    for (const Screenshot& s : plan_.screenshots)
        if (s.beforeRead) beforeReads_.push_back(s);
    std::stable_sort(beforeReads_.begin(), beforeReads_.end(),
                     [](const Screenshot& a, const Screenshot& b) { return *a.beforeRead < *b.beforeRead; });
}

SessionHost::~SessionHost() {
    setKeystrokeObserver(nullptr);
    running_ = nullptr;
}

void SessionHost::begin() {
    readBeganAt_ = 0;
    armEndBetweenReads(0);
}

// The game is on its screen: the run has started, and only now are the
// trace and the recording made. All are made before any takes its name, so
// one that cannot be made leaves every file as it was.
void SessionHost::openOutputs() {
    if (plan_.trace) trace_.emplace(*plan_.trace);
    if (plan_.recording) recorder_.emplace(*plan_.recording);
    LineFile* files[] = {trace_ ? &trace_->file() : nullptr, recorder_ ? &recorder_->file() : nullptr};
    for (LineFile* f : files)
        if (f && !f->open()) throw ProcessEnd{1};
    for (LineFile* f : files)
        if (f && !f->putInPlace()) throw ProcessEnd{1};
    if (recorder_) {
        recorder_->begin();
        setKeystrokeObserver([this](long read, Keystroke k) {
            noteWait();  // before the key that ended it, so the reads stay in order
            recorder_->keystroke(read, k);
        });
    }
    started_ = true;
}

// A trace or a recording that can no longer be written ends the run: what
// it holds stays, and the status says it is not all.
void SessionHost::endOnWriteError() {
    if ((trace_ && trace_->file().failed()) || (recorder_ && recorder_->file().failed())) throw ProcessEnd{1};
}

// A recording of a run stopped between reads N - 1 and N ends "N END +Tns":
// the replay ends at the same moment of game time after read N - 1 began.
void SessionHost::armEndBetweenReads(long lastRead) {
    if (!feed_) return;
    const ScriptLine* next = feed_->nextLine();
    if (!next || next->key || !next->endAfterNanos || next->read != lastRead + 1) return;
    endAt_ = readBeganAt_ + *next->endAfterNanos;
    endRunAtVirtualNanos(*endAt_);
}

void SessionHost::modeChanged(int16_t mode) {
    if (mode == kGraphicsMode && !started_) openOutputs();
    inner_.modeChanged(mode);
}

void SessionHost::beforeRead(long read) {
    // Left set if the run ends in here: the recording's END then names this read.
    inRead_ = true;
    endOnWriteError();
    readBeganAt_ = virtualNanos();
    if (recorder_ && read % kCheckEvery == 0) recorder_->check(read, checkDigest());
    compareChecks(read);
    // The screen as the game left it for this read, before anything is fed.
    for (; nextShot_ < beforeReads_.size() && *beforeReads_[nextShot_].beforeRead <= read; ++nextShot_)
        screenshot(beforeReads_[nextShot_]);
    inner_.beforeRead(read);
    if (feed_) {
        holdRecordedWait(read);
        if (feed_->feedUpTo(read)) throw ProcessEnd{0};
        // Without a window nobody can type: once the script has nothing more to
        // give and the buffer is empty, no key can ever come, and a game that
        // only polls (the title's glow, play itself) would run for ever. The run
        // stops before this read. An END line still to come keeps it going.
        if (plan_.endWhenInputRunsOut && feed_->exhausted() && waitingKeystrokes() == 0) throw ProcessEnd{0};
        armEndBetweenReads(read);
    }
    inRead_ = false;
}

void SessionHost::awaitKeystroke(long read) {
    inRead_ = true;
    if (plan_.stats) plan_.stats->waited();
    if (feed_) {
        // A script does not wait for anyone: its next key is typed at once.
        if (!feed_->feedNext()) throw ProcessEnd{0};
    } else {
        waitingRead_ = read;
        waitStartedAt_ = steadyMicros();
        inner_.awaitKeystroke(read);
        noteWait();
    }
    endOnWriteError();  // the key that ended the wait could not be recorded
    inRead_ = false;
}

void SessionHost::waitUntil(int64_t virtualMicros) {
    endOnWriteError();
    // Reached with no drawing since the read (the clock itself ends the run
    // when drawing or a pause carries it there).
    if (endAt_ && virtualNanos() >= *endAt_) throw ProcessEnd{0};
    inner_.waitUntil(virtualMicros);
}

// A replay somebody watches stands at each waiting screen as long as the
// recorded game did, before the script's key comes. A hand-written script
// says nothing of its waits: each one stands a second. A recording notes
// every wait that took time.
void SessionHost::holdRecordedWait(long read) {
    if (!plan_.holdsWaits || !readWaits() || feed_->exhausted()) return;
    const auto& waits = plan_.script->waitMillis;
    const auto noted = waits.find(read);
    const int64_t millis = noted != waits.end() ? noted->second : waits.empty() ? kUnnotedWaitMillis : 0;
    waitingRead_ = read;
    waitStartedAt_ = steadyMicros();
    inner_.holdWait(read, 1000 * millis);
    noteWait();  // a recording of the replay holds the waits the replay held
}

// The screen and the state a check line holds. The tick counts stay out: a
// run stopped by a write error just after a tick ended replays to the same
// moment of game time, before the tick's end is counted.
RunDigest SessionHost::checkDigest() { return RunDigester{}.digest(); }

// A wait of a millisecond or more goes into the recording; a host that
// nobody watches never waits that long.
void SessionHost::noteWait() {
    if (const auto millis = waitedMillis(); recorder_ && millis) recorder_->wait(*waitingRead_, *millis);
    waitingRead_.reset();
}

std::optional<int64_t> SessionHost::waitedMillis() const {
    if (!waitingRead_) return std::nullopt;
    const int64_t millis = (steadyMicros() - waitStartedAt_ + 500) / 1000;
    return millis > 0 ? std::optional(millis) : std::nullopt;
}

// A run that ended inside read N stopped before read N did anything the
// screen or the trace can show: the replay stops just before it. One that
// ended between reads N - 1 and N stopped some game time after read N - 1
// began, which the END line gives.
SessionHost::StopPoint SessionHost::stopPoint() const {
    if (inRead_) return {readsStarted(), std::nullopt};
    return {readsStarted() + 1, virtualNanos() - readBeganAt_};
}

std::string SessionHost::recordingEnd() const {
    if (!recorder_) return {};
    std::string lines;
    if (const auto millis = waitedMillis()) lines += Recorder::waitLine(*waitingRead_, *millis) + "\n";
    const StopPoint stop = stopPoint();
    return lines + Recorder::checkLine(stop.read, checkDigest()) + "\n" +
           Recorder::endLine(stop.read, stop.afterNanos) + "\n";
}

void SessionHost::compareChecks(long read) {
    if (!plan_.script) return;
    const std::vector<ScriptCheck>& checks = plan_.script->checks;
    for (; nextCheck_ < checks.size() && checks[nextCheck_].read <= read; ++nextCheck_)
        if (&checks[nextCheck_] != finalCheck_ && checks[nextCheck_].read == read) compare(checks[nextCheck_]);
}

// A replay that no longer shows what the recording saw plays another game
// from here on: it stops, and says between which checks it went astray.
void SessionHost::compare(const ScriptCheck& check) {
    const RunDigest now = checkDigest();
    if (now.screen == check.screen && now.state == check.state) {
        lastCheckedRead_ = check.read;
        return;
    }
    warn(plan_.script->path,
         "replay diverged between reads " + std::to_string(lastCheckedRead_) + " and " + std::to_string(check.read));
    throw ProcessEnd{kDivergedStatus};
}

void SessionHost::tickEnded(int gameNumber, int tickNumber) {
    if (trace_) trace_->tick(gameNumber, tickNumber, readsStarted(), game);
    if (plan_.stats) plan_.stats->tickEnded(gameNumber);
    endOnWriteError();
    inner_.tickEnded(gameNumber, tickNumber);
}

void SessionHost::screenshot(const Screenshot& shot) {
    std::string png, why;
    bool written = encodeScreenPng(softwareScreen(), png, why);
    if (written) {
        OutputFile file(shot.target);
        errno = 0;
        written = file.open() && file.write(png) && file.close() && file.putInPlace();
        if (!written) why = std::string("cannot write: ") + std::strerror(errno ? errno : EIO);
    }
    if (written) return;
    warn(shot.target.path, why);
    outputFailed_ = true;
}

int SessionHost::finish(int status) {
    setKeystrokeObserver(nullptr);
    const HostReport report = inner_.report();
    if (!report.noDisplay.empty()) warn("no display: " + report.noDisplay);
    // A run refused before the game reached its screen leaves no file at all.
    if (!started_) return status;
    // A replay that reached its END ends where the recorded run ended.
    if (status == 0 && finalCheck_) {
        try {
            compare(*finalCheck_);
        } catch (const ProcessEnd& end) {
            status = end.status;
        }
    }
    for (const Screenshot& s : plan_.screenshots)
        if (!s.beforeRead) screenshot(s);
    for (size_t i = nextShot_; i < beforeReads_.size(); ++i) {
        warn(beforeReads_[i].target.path,
             "not written: the run ended before read " + std::to_string(*beforeReads_[i].beforeRead));
        outputFailed_ = true;
    }
    if (recorder_) {
        noteWait();  // the run ended while a read stood waiting: the window closed
        const StopPoint stop = stopPoint();
        recorder_->check(stop.read, checkDigest());
        if (!recorder_->finish(stop.read, stop.afterNanos)) outputFailed_ = true;
    }
    if (trace_ && !trace_->close()) outputFailed_ = true;
    if (plan_.stats) warn(plan_.stats->summary(report));
    return status == 0 && outputFailed_ ? 1 : status;
}
