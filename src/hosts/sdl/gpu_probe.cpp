/*
 * Finds the name of the driver behind an SDL renderer and tells by that name whether it draws on
 * the processor.
 */
#include "hosts/sdl/gpu_probe.h"

std::string rendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return "";
    const std::string driver = info.name;
    // Matches by prefix, so "opengles2" goes on to the GL query as well.
    if (driver.rfind("opengl", 0) != 0) return driver;  // not OpenGL: the driver's own name
    using GetString = const unsigned char*(SDLCALL*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : driver;
}

bool drawsInSoftware(const std::string& name) {
    // Looks for a part of the name in any case; an empty name matches none.
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "swiftshader", "software"})
        if (SDL_strcasestr(name.c_str(), software)) return true;
    return false;
}
