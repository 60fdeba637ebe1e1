// The pacing of a host that shows the game as it runs, in real time: the
// window's and the page's. The loop is written here once: a read that must
// wait for a keystroke, a replay standing at a recorded wait, real time kept
// in step with the game's virtual time, the frame alarm that shows a loop
// which only draws, and the burst rule (a short burst of drawing is shown
// whole at its end). A host derived from it supplies only its clock, its
// events and its presenting. The SDL window host and the page's host derive
// from it; the video's and the libretro core's hosts keep the game's own time
// and do not.
// Called by the window host, the page's host and the tests.
#pragma once

#include <cstdint>
#include <limits>

#include "hosts/common/drawing_burst.h"
#include "hosts/common/pacer.h"
#include "services/host.h"

class RealTimeHost : public Host {
public:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

    // How a host's pacing differs: what each of its sleeps and pictures
    // costs it.
    struct Pacing {
        // Closer than this to a deadline, the game goes on without sleeping.
        int64_t slackMicros = Pacer::kSlackMicros;
        // The frame alarm also rings when drawing has carried the game a
        // sleep's worth ahead of real time (it sleeps then), and a frame of
        // its own time on, to look at the real time: for a host that shows
        // its picture whenever it sleeps rather than on a schedule of its own.
        bool alarmAtEverySleep = false;
        // Virtual time runs as fast as the machine computes it.
        bool flatOut = false;
    };

    explicit RealTimeHost(Pacing pacing, int64_t frameMicros) : pacing_(pacing), burst_(frameMicros) {}

    // Each read keeps real time in step too, so that loops which only draw
    // and poll the keyboard run at the modelled speed and leave the processor
    // idle; the game reads between its bursts, so what is due is shown here.
    void beforeRead(long read) final;
    void awaitKeystroke(long read) final;
    // The waiting screen stays up as long as it did when the game was
    // recorded; a time frozen in between does not count.
    void holdWait(long read, int64_t realMicros) final;
    void waitUntil(int64_t virtualMicros) final;
    void timeReached(int64_t virtualMicros) final { keepInStep(virtualMicros); }

protected:
    // The host's clock: real time in microseconds.
    virtual int64_t now() = 0;
    // Ends the run when it has to end (throws ProcessEnd).
    virtual void checkEnd() {}
    // What has fallen due by `now` on its own (the typematic's and the other
    // controls' repeats) and, for a host with a schedule of pictures, a
    // picture that is due.
    virtual void catchUp(int64_t now) = 0;
    // When the next thing falls due on its own, or kNever.
    virtual int64_t nextDueAt() = 0;
    // A picture the game drew that has to be shown before the game goes on
    // from a wait (a host that shows its picture whenever it sleeps has none).
    virtual bool pictureWaiting() const { return false; }
    // When the next picture may go up, real time; kNever for none.
    virtual int64_t nextPictureAt() { return kNever; }
    // Sleeps until `wakeAt` real time at the latest, or until the host has
    // news (an event), and takes the news in. Returns how long of it the
    // game stood frozen (a hidden page).
    virtual int64_t sleepUntil(int64_t wakeAt) = 0;
    // While the game is frozen (paused, minimised) holds it; returns how long.
    virtual int64_t holdWhileFrozen() { return 0; }
    // The game has stood still and goes on: what it stood with is shown.
    virtual void stoodStill() {}
    // At every step of real time, sleeping or not: the host's events fetched
    // or the thread given back now and then, so that it keeps answering.
    // Returns how long the game stood frozen meanwhile.
    virtual int64_t keepAnswering(int64_t /*now*/) { return 0; }

    // The game's screen has appeared: its time starts to count from here.
    void startShowing();
    // A refresh of the display: a burst longer than this is shown as it goes.
    void setFrame(int64_t micros) { burst_.setFrame(micros); }
    void armFrameAlarm();

private:
    void keepInStep(int64_t virtualMicros);
    // Time the game stood frozen, not made up afterwards.
    void frozeFor(int64_t micros);
    // The game stood still since `start`: not time to make up, but for the
    // time it stood frozen, put aside already.
    void stoodSince(int64_t start, int64_t frozenBefore);
    int64_t wakeFor(int64_t deadline);

    Pacing pacing_;
    Pacer pacer_;
    DrawingBurst burst_;        // in virtual time
    int64_t frozenMicros_ = 0;  // all the time the game stood frozen
};
