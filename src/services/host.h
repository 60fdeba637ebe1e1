// A host is the one place that knows the machine: it shows the screen,
// supplies keystrokes, sleeps and says whether a display exists.
// Called by the rest of the services, the hosts' shared parts, the window
// host, the page's host, the headless host, the video host, the libretro
// core's host, the session and the tests.
#pragma once

#include <cstdint>
#include <string>

#include "services/console.h"

// The mode a host reports at start: the desktop counts as a graphics mode,
// so the program never writes to a terminal it did not take over.
constexpr int16_t kDesktopMode = 18;

// What a host can tell of its run, for the statistics at the end.
struct HostReport {
    long pictures = 0;               // pictures put on the display
    std::string presenter = "none";  // how they got there
    std::string noDisplay;           // why no display could be had, when none could
};

class Host {
public:
    virtual ~Host() = default;

    virtual int16_t startMode() { return kDesktopMode; }
    // Whether the 640 x 350 display can be had; may open it hidden.
    virtual bool displayAvailable() = 0;
    // The mode was switched: show the screen for the graphics mode, put it away otherwise.
    virtual void modeChanged(int16_t mode) = 0;
    // Read number `read` begins: take in what arrived meanwhile.
    virtual void beforeRead(long read) = 0;
    // A read must wait and the buffer is empty: push at least one keystroke,
    // or end the run by throwing ProcessEnd.
    virtual void awaitKeystroke(long read) = 0;
    // A replay stands at a read that waited for its key as long as the
    // recorded game did (the key then comes from the script). A host that
    // nobody watches goes on at once.
    virtual void holdWait(long /*read*/, int64_t /*realMicros*/) {}
    // Keep real time in step: return no earlier than the given virtual time.
    virtual void waitUntil(int64_t virtualMicros) = 0;
    // Drawing alone has carried virtual time past the alarm the host set
    // (setTimeAlarm): a loop that only draws may be shown here.
    virtual void timeReached(int64_t /*virtualMicros*/) {}
    virtual void tickEnded(int /*gameNumber*/, int /*tickNumber*/) {}
    virtual HostReport report() const { return {}; }

    // Console, for the video check and the program's end.
    virtual void writeStdout(const char* text);
    virtual void consoleWrite(const char* /*text*/) {}
    virtual TextCursorPosition textCursor() { return {}; }
    virtual void clearTextPage() {}
};

void installHost(Host& host);
Host& host();
