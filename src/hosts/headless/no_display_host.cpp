// The window of a build without one: there is no display to be had, so the
// game gives its refusal and the process exits with status 1. Otherwise it is
// the headless host.
#include "hosts/common/window_host.h"
#include "hosts/headless/headless_host.h"

namespace {

class NoDisplayHost : public HeadlessHost {
public:
    bool displayAvailable() override { return false; }
};

}  // namespace

std::unique_ptr<Host> makeWindowHost(const WindowOptions&) { return std::make_unique<NoDisplayHost>(); }
