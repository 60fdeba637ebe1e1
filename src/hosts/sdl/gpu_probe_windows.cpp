// The probe on Windows: the first graphics adapter as DXGI describes it.
// Direct3D, SDL's renderer there, runs on every Windows machine, with a
// graphics card or without one, when it falls back on the Basic Render
// Driver (WARP), which rasterises on the processor: no accelerated renderer.
// Asking loads nothing that stays, so it is asked in the game's own process.
#include <dxgi.h>
#include <windows.h>

#include "hosts/sdl/gpu_probe.h"

namespace {

// Microsoft's Basic Render Driver, as DXGI numbers it.
constexpr UINT kMicrosoftVendor = 0x1414, kBasicRenderDriver = 0x8c;

std::string adapterName() {
    IDXGIFactory1* factory = nullptr;
    if (CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)) != S_OK) return "";
    std::string name;
    IDXGIAdapter1* adapter = nullptr;
    DXGI_ADAPTER_DESC1 description{};
    if (factory->EnumAdapters1(0, &adapter) == S_OK && adapter->GetDesc1(&description) == S_OK) {
        const bool software = (description.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) ||
                              (description.VendorId == kMicrosoftVendor && description.DeviceId == kBasicRenderDriver);
        if (!software) {
            const wchar_t* text = description.Description;
            const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
            name.resize(n > 0 ? size_t(n) : 1);
            WideCharToMultiByte(CP_UTF8, 0, text, -1, name.data(), n, nullptr, nullptr);
            name.resize(name.size() - 1);  // without its terminating zero
        }
    }
    if (adapter) adapter->Release();
    factory->Release();
    return name;
}

// Asked at once, in the game's own process: DXGI loads nothing that stays.
class AdapterProbe : public GpuProbe {
public:
    std::optional<std::string> answer() override {
        if (!name_) name_ = adapterName();
        return name_;
    }

private:
    std::optional<std::string> name_;
};

}  // namespace

std::unique_ptr<GpuProbe> startGpuProbe() { return std::make_unique<AdapterProbe>(); }
