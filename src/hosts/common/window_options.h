// What the command line may choose about the window. None of it changes the game.
// Called by the rest of the hosts' shared parts, the window host and the
// desktop program.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "services/screen.h"

// How one screen pixel is shown. The monitors of the time stretched the
// 640 x 350 picture over a 4:3 tube, each pixel 1.37 times as tall as wide.
enum class PixelShape { monitor, square };

// How the picture reaches the window: by the processor into the window's own
// pixels, or through the graphics card; `automatic` takes the card unless
// its driver only draws in software itself.
enum class RendererChoice { automatic, gpu, software };

// --scale and the settings file's scale go up to this: 10240 x 7680.
constexpr int kLargestScale = 16;

// The PNG file's bytes for a screen, or false with the reason: the program
// hands the window its encoder for the screenshot key.
using PngEncoder = std::function<bool(const SoftwareScreen&, std::string& png, std::string& error)>;

// Whether the display of that name had a graphics card the last time the
// window asked (it asks while its first picture is up, never before).
struct GraphicsCardSeen {
    std::string display;
    bool found = false;
};

struct WindowOptions {
    PixelShape shape = PixelShape::monitor;
    RendererChoice renderer = RendererChoice::automatic;
    bool rendererChosen = false;  // on the command line, so the settings file does not choose it
    // A replay plays the recording's keys only: typing in the window then
    // changes nothing, though the window still closes.
    bool typedKeys = true;
    bool fullscreen = false;         // from the start, on the desktop the window opens on
    int scale = 0;                   // the window starts this many times 640 wide; 0: as the desktop allows
    bool scaleFromFile = false;      // the settings file chose it, not --scale
    int width = 0, height = 0;       // without a scale, the window's size when it was last left, if known
    bool integerScaling = false;     // whole multiples only, sharp, with black borders
    bool pauseWhenInactive = false;  // the game also stands still while the window has no focus
    PngEncoder encodePng;            // none: the screenshot key says it cannot save
    std::optional<GraphicsCardSeen> graphicsCard;  // from the settings file
};
