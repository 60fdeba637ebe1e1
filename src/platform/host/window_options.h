// What the command line may choose about the window. None of it changes the game.
#pragma once

// How one screen pixel is shown. The monitors of the time stretched the
// 640 x 350 picture over a 4:3 tube, each pixel 1.37 times as tall as wide.
enum class PixelShape { monitor, square };

// How the picture reaches the window: by the processor into the window's own
// pixels, or through the graphics card; `automatic` takes the card unless
// its driver only draws in software itself.
enum class RendererChoice { automatic, gpu, software };

struct WindowOptions {
    PixelShape shape = PixelShape::monitor;
    RendererChoice renderer = RendererChoice::automatic;
    // A replay plays the recording's keys only: typing in the window then
    // changes nothing, though the window still closes.
    bool typedKeys = true;
    bool fullscreen = false;         // from the start, on the desktop the window opens on
    int scale = 0;                   // the window starts this many times 640 wide; 0: as the desktop allows
    bool integerScaling = false;     // whole multiples only, sharp, with black borders
    bool pauseWhenInactive = false;  // the game also stands still while the window has no focus
};
