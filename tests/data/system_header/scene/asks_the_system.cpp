// A drawing that asks the operating system for the time itself, instead of
// the game's clock: the seam's check must refuse it.
#include <sys/time.h>

long drawnAt() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return now.tv_sec;
}
