#include "programs/session/session_host.h"

#include <algorithm>
#include <cstdio>

#include "hosts/common/signals.h"
#include "hosts/common/steady_clock.h"
#include "programs/session/messages.h"
#include "programs/session/png_writer.h"
#include "services/clock_state.h"
#include "services/graphics.h"
#include "services/keyboard_state.h"
#include "services/process_end.h"
#include "services/screen.h"
#include "state/game_state.h"
#include "system/signals.h"

namespace {

// A recording notes the screen and the game state every 1,000 reads (40 s
// of play) but no more often than once a minute of game time: the title's
// glow reads the keyboard a thousand times a second, and a window left on
// it for a week still makes a recording of a few hundred kilobytes.
constexpr long kCheckEvery = 1000;
constexpr int64_t kCheckGameMicros = 60'000'000;
// A wait of a hand-written script, with no WAIT line, in the window.
constexpr int64_t kUnnotedWaitMillis = 1000;

std::string where(const ScriptCheck& check) {
    return "at read " + std::to_string(check.read) + " (line " + std::to_string(check.lineNumber) + ")";
}

}  // namespace

const SessionHost* SessionHost::running_ = nullptr;

SessionHost::SessionHost(Host& inner, RunPlan& plan) : inner_(inner), plan_(plan) {
    running_ = this;
    if (plan_.script) {
        feed_.emplace(plan_.script->lines);
        const std::vector<ScriptCheck>& checks = plan_.script->checks;
        if (const ScriptLine* end = feed_->endLine(); end && !checks.empty() && checks.back().read == end->read)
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
        if (f && !f->open()) endForOutputs();
    for (LineFile* f : files)
        if (f && !f->putInPlace()) endForOutputs();
    if (recorder_) {
        recorder_->begin();
        setKeystrokeObserver([this](long read, Keystroke k) {
            noteWait(steadyMicros());  // before the key that ended it, so the reads stay in order
            recorder_->keystroke(read, k);
        });
    }
    started_ = true;
}

// An output that failed ends the run with status 1; one that a signal made
// fail (a FIFO given up) ends it with the signal's status.
void SessionHost::endForOutputs() {
    endRunIfSignalled();
    throw ProcessEnd{1};
}

// A trace or a recording that can no longer be written ends the run: what
// it holds stays, and the status says it is not all.
void SessionHost::endOnWriteError() {
    if ((trace_ && trace_->file().failed()) || (recorder_ && recorder_->file().failed())) endForOutputs();
}

// A recording of a run stopped between reads N - 1 and N ends "N END +Tns",
// after the keys typed in that stretch: the replay ends at the same moment
// of game time after read N - 1 began, unless a read that waits takes them.
void SessionHost::armEndBetweenReads(long lastRead) {
    if (!feed_) return;
    const ScriptLine* end = feed_->endLine();
    if (!end || !end->endAfterNanos || end->read != lastRead + 1) return;
    endAt_ = readBeganAt_ + *end->endAfterNanos;
    endRunAtVirtualNanos(*endAt_);
}

// The run came to its END's game time between two reads.
bool SessionHost::stoppedAtEndTime() const { return endAt_ && !inRead_ && virtualNanos() >= *endAt_; }

void SessionHost::modeChanged(int16_t mode) {
    if (mode == kGraphicsMode && !started_) openOutputs();
    passOn([&] { inner_.modeChanged(mode); });
}

void SessionHost::beforeRead(long read) {
    // Left set if the run ends in here: the recording's END then names this read.
    inRead_ = true;
    endOnWriteError();
    readBeganAt_ = virtualNanos();
    noteCheck(read);
    compareChecks(read);
    // The screen as the game left it for this read, before anything is fed.
    for (; nextShot_ < beforeReads_.size() && *beforeReads_[nextShot_].beforeRead <= read; ++nextShot_)
        screenshot(beforeReads_[nextShot_]);
    passOn([&] { inner_.beforeRead(read); });
    if (feed_) {
        holdRecordedWait(read);
        if (feed_->feedUpTo(read)) {
            reachedEnd_ = true;
            throw ProcessEnd{0};
        }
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
        passOn([&] { inner_.awaitKeystroke(read); });
        noteWait(steadyMicros());
    }
    endOnWriteError();  // the key that ended the wait could not be recorded
    inRead_ = false;
}

void SessionHost::waitUntil(int64_t virtualMicros) {
    endOnWriteError();
    // Reached with no drawing since the read (the clock itself ends the run
    // when drawing or a pause carries it there).
    if (endAt_ && virtualNanos() >= *endAt_) throw ProcessEnd{0};
    passOn([&] { inner_.waitUntil(virtualMicros); });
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
    passOn([&] { inner_.holdWait(read, 1000 * millis); });
    noteWait(steadyMicros());  // a recording of the replay holds the waits the replay held
}

// The screen and the state a check line holds. The tick counts stay out: a
// run stopped by a write error just after a tick ended replays to the same
// moment of game time, before the tick's end is counted.
RunDigest SessionHost::checkDigest() { return RunDigester{}.digest(); }

// A wait of a millisecond or more goes into the recording; a host that
// nobody watches never waits that long.
void SessionHost::noteWait(int64_t now) {
    if (const auto millis = waitedMillis(now); recorder_ && millis) recorder_->wait(*waitingRead_, *millis);
    waitingRead_.reset();
}

// A wait longer than a WAIT line holds is noted as the longest it holds.
std::optional<int64_t> SessionHost::waitedMillis(int64_t now) const {
    if (!waitingRead_) return std::nullopt;
    const int64_t millis = (now - waitStartedAt_ + 500) / 1000;
    return millis > 0 ? std::optional(std::min(millis, kLongestWaitMillis)) : std::nullopt;
}

void SessionHost::noteCheck(long read) {
    if (!recorder_ || read - lastNotedRead_ < kCheckEvery || virtualMicros() - lastNotedAt_ < kCheckGameMicros) return;
    lastNotedRead_ = read;
    lastNotedAt_ = virtualMicros();
    lastNoted_ = checkDigest();
    lastNotedLines_ = recorder_->lines().value();
    recorder_->check(read, lastNoted_);
}

// A run that ended inside read N stopped before read N did anything the
// screen or the trace can show: the replay stops just before it. One that
// ended between reads N - 1 and N stopped some game time after read N - 1
// began, which the END line gives.
SessionHost::StopPoint SessionHost::stopPoint() const {
    if (inRead_) return {readsStarted(), std::nullopt};
    return {readsStarted() + 1, virtualNanos() - readBeganAt_};
}

// The check line the END needs, unless the last one noted is already it.
std::optional<RunDigest> SessionHost::endCheck(long endRead, const ScriptLinesHash& lines) const {
    const RunDigest now = checkDigest();
    if (lastNotedRead_ == endRead && lastNoted_.screen == now.screen && lastNoted_.state == now.state &&
        lastNotedLines_ == lines.value())
        return std::nullopt;
    return now;
}

std::string SessionHost::recordingEnd() const {
    if (!recorder_) return {};
    std::string lines;
    ScriptLinesHash covered = recorder_->lines();
    if (const auto millis = waitedMillis(steadyMicros())) {
        const std::string wait = Recorder::waitLine(*waitingRead_, *millis);
        covered.add(wait);
        lines += wait + "\n";
    }
    const StopPoint stop = stopPoint();
    if (const auto check = endCheck(stop.read, covered))
        lines += Recorder::checkLine(stop.read, *check, covered) + "\n";
    return lines + Recorder::endLine(stop.read, stop.afterNanos) + "\n";
}

void SessionHost::compareChecks(long read) {
    if (!plan_.script) return;
    const std::vector<ScriptCheck>& checks = plan_.script->checks;
    for (; nextCheck_ < checks.size() && checks[nextCheck_].read <= read; ++nextCheck_)
        if (&checks[nextCheck_] != finalCheck_ && checks[nextCheck_].read == read && !holds(checks[nextCheck_]))
            throw ProcessEnd{kDivergedStatus};
}

// A replay that no longer shows what the recording saw plays another game
// from here on: it stops, and says between which checks it went astray.
bool SessionHost::holds(const ScriptCheck& check) {
    const RunDigest now = checkDigest();
    if (now.screen == check.screen && now.state == check.state) {
        lastHeld_ = &check;
        return true;
    }
    warn(plan_.script->path, lastHeld_ ? "replay diverged between its check " + where(*lastHeld_) +
                                             ", which held, and its check " + where(check)
                                       : "replay diverged before its first check, " + where(check));
    return false;
}

// A replay that came to its END ends where the recorded run ended. One that
// ended sooner, by itself (the game quit, or the keys ran out), never saw
// every check it was given: the recording was cut or the game went another
// way. One ended from outside (the window closed, a signal) says nothing.
int SessionHost::replayVerdict(int status) {
    if (!plan_.script || status != 0 || inHost_) return status;
    if (reachedEnd_ || stoppedAtEndTime()) return !finalCheck_ || holds(*finalCheck_) ? status : kDivergedStatus;
    const std::vector<ScriptCheck>& checks = plan_.script->checks;
    if (nextCheck_ == checks.size()) return status;
    warn(plan_.script->path, "replay ended at read " + std::to_string(readsStarted()) + " before its check at read " +
                                 std::to_string(checks[nextCheck_].read));
    return kDivergedStatus;
}

void SessionHost::finishRecording(int64_t endedAt) {
    noteWait(endedAt);  // the run ended while a read stood waiting: the window closed
    const StopPoint stop = stopPoint();
    if (const auto check = endCheck(stop.read, recorder_->lines())) recorder_->check(stop.read, *check);
    if (!recorder_->finish(stop.read, stop.afterNanos)) outputFailed_ = true;
}

void SessionHost::screenshot(const Screenshot& shot) {
    std::string png, why;
    bool written = encodeScreenPng(softwareScreen(), png, why);
    if (written) {
        OutputFile file(shot.target);
        written = file.open() && file.write(png) && file.close() && file.putInPlace();
        if (!written) why = "cannot write: " + file.failure();
    }
    if (written) return;
    warn(shot.target.path, why);
    outputFailed_ = true;
}

int SessionHost::finish(int status) {
    const int64_t endedAt = steadyMicros();  // a wait standing ends here, not once the checks are done
    // A replay stopped at its END's game time leaves the keys typed in that
    // stretch in the buffer, as the recorded run did: its recording has them.
    if (stoppedAtEndTime()) feed_->feedUpTo(readsStarted() + 1);
    setKeystrokeObserver(nullptr);
    const HostReport report = inner_.report();
    if (!report.noDisplay.empty()) warn("no display: " + report.noDisplay);
    // A run refused before the game reached its screen leaves no file at all.
    if (!started_) return status;
    status = replayVerdict(status);
    // The recording and the trace first: a screenshot into a FIFO waits for
    // its reader, and whatever ends the wait, they are whole.
    if (recorder_) finishRecording(endedAt);
    if (trace_ && !trace_->close()) outputFailed_ = true;
    for (const Screenshot& s : plan_.screenshots)
        if (!s.beforeRead) screenshot(s);
    for (size_t i = nextShot_; i < beforeReads_.size(); ++i) {
        warn(beforeReads_[i].target.path,
             "not written: the run ended before read " + std::to_string(*beforeReads_[i].beforeRead));
        outputFailed_ = true;
    }
    if (plan_.stats) warn(plan_.stats->summary(report));
    // A signal that came while the outputs were finished ends the process as
    // one that came during the run does.
    if (const int signalled = signalledStatus()) return signalled;
    return status == 0 && outputFailed_ ? 1 : status;
}

void SessionHost::tickEnded(int gameNumber, int tickNumber) {
    if (trace_) trace_->tick(gameNumber, tickNumber, readsStarted(), game);
    if (plan_.stats) plan_.stats->tickEnded(gameNumber);
    endOnWriteError();
    passOn([&] { inner_.tickEnded(gameNumber, tickNumber); });
}
