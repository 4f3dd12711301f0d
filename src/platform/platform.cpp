/*
 * Gives the rest of the program one place to reach its six platform facilities: GUI, system
 * services, drawing surface, audio engine, MCI commands and desktop media. A file-local table,
 * `current`, holds one pointer per facility. It starts on do-nothing null objects defined here,
 * and Bind swaps real objects in or puts the null objects back. The The* accessors and ShowError
 * read the table on each call, so code that keeps a returned reference across a Bind still uses
 * the object it got.
 */
#include "platform/platform.h"

#include <cstdlib>

namespace platform {
namespace {

// Every window query answers as if no window were open: OpenWindow fails, sizes and positions are
// zero, and WaitWindowEvent returns a default Event at once.
class NullGui final : public Gui {
 public:
    bool OpenWindow(WindowId, int, int, int, int, const std::string&, WindowKind) override {
        return false;
    }
    void CloseWindow(WindowId) override {}
    bool IsWindowOpen(WindowId) const override { return false; }
    Point WindowPosition(WindowId) const override { return {}; }
    int WindowWidth(WindowId) const override { return 0; }
    int WindowHeight(WindowId) const override { return 0; }
    void MoveWindow(WindowId, int, int) override {}
    void SetWindowTitle(WindowId, const std::string&) override {}
    void SetWindowToolTip(WindowId, const std::string&) override {}
    void RaiseWindow(WindowId) override {}
    void SetWindowColour(WindowId, common::Colour) override {}
    void DragWindow(WindowId) override {}
    void SetWindowShape(WindowId, const common::Mask&) override {}
    void SetWindowSkin(WindowId, const common::Image*) override {}
    void SetToolWindow(WindowId, bool) override {}
    void ActivateWindow(WindowId) override {}
    void CreateImageButton(ControlId, int, int, int, int, const common::Image*) override {}
    void SetButtonImage(ControlId, const common::Image*) override {}
    void CreateProgressBar(ControlId, int, int, int, int, int, int) override {}
    void CreateTrackBar(ControlId, int, int, int, int, int, int) override {}
    void CreateComboBox(ControlId, int, int, int, int) override {}
    void CreateListBox(ControlId, int, int, int, int) override {}
    void ClearItems(ControlId) override {}
    int ItemCount(ControlId) const override { return 0; }
    bool IsItemSelected(ControlId, int) const override { return false; }
    void AddItem(ControlId, const std::string&) override {}
    std::string ItemText(ControlId, int) const override { return {}; }
    void SetControlRange(ControlId, int, int) override {}
    void SetControlColours(ControlId, common::Colour, common::Colour) override {}
    void HideControl(ControlId, bool) override {}
    void SetControlState(ControlId, int) override {}
    int ControlState(ControlId) const override { return 0; }
    void AddTimer(WindowId, TimerId, int) override {}
    void DiscardControlEvents(ControlId) override {}
    Event WaitWindowEvent(int) override { return {}; }
    void PostEvent(const Event&) override {}
};

// Answers with neutral values: a zeroed tm, a steady clock stuck at 0, "/" as the home folder, no
// files chosen, image loads failing and kInvalidColour for any desktop pixel.
class NullSystem final : public System {
 public:
    void Sleep(int) override {}
    std::tm LocalTime() override { return {}; }
    std::int64_t SteadyMs() override { return 0; }
    void MessageBox(const std::string&, const std::string&) override {}
    std::string HomeFolder() override { return "/"; }
    std::vector<std::string> OpenFiles(const std::string&, const std::string&,
                                       const std::string&) override {
        return {};
    }
    bool LoadImage(const std::string&, common::Image&) override { return false; }
    common::Colour DesktopPixel(int, int) override { return kInvalidColour; }
    // Even unbound, Exit ends the process, through std::_Exit, which skips atexit handlers and
    // static destructors.
    [[noreturn]] void Exit(int code) override { std::_Exit(code); }
};

class NullSurface final : public Surface {
 public:
    // Initialise succeeds so that start-up can go on, while OpenScreen, font loading and the
    // drawing calls report failure or draw nothing.
    bool Initialise() override { return true; }
    void Release() override {}
    bool LoadFont(const std::string&, int) override { return false; }
    bool OpenScreen(WindowId, int, int, int, int) override { return false; }
    void CloseScreen() override {}
    void Present() override {}
    int MsUntilNextFrame() const override { return kNoFrame; }
    void Clear(common::Colour) override {}
    void CreateSprite(int, int, int) override {}
    bool DrawImageOnSprite(int, const common::Image*, int, int) override { return false; }
    void DisplaySprite(int, int, int) override {}
    bool HasBackBuffer() const override { return false; }
    bool DrawText(int, int, const std::string&, common::Colour) override { return false; }
    int TextWidth(const std::string&) override { return 0; }
};

class NullAudioEngine final : public AudioEngine {
 public:
    void CreateSystem() override {}
    void Init(int) override {}
    // Handle 0 stands for every stream and channel here.
    SoundHandle CreateStream(const std::string&, int) override { return 0; }
    int LengthMs(SoundHandle) override { return 0; }
    ChannelHandle PlaySound(SoundHandle, bool) override { return 0; }
    void SetVolume(ChannelHandle, float) override {}
    void SetPaused(ChannelHandle, bool) override {}
    void Stop(ChannelHandle) override {}
    int PositionMs(ChannelHandle) override { return 0; }
    // The caller's buffer must hold at least kSpectrumSize floats; it is filled with silence.
    void Spectrum(ChannelHandle, float* values) override {
        for (int i = 0; i < kSpectrumSize; ++i) values[i] = 0.0f;
    }
    void SetOutput(int) override {}
    void ReleaseSound(SoundHandle) override {}
    std::string StreamTitle(SoundHandle) override { return {}; }
    TimeShiftPlace TimeShiftOf(ChannelHandle) override { return {}; }
    void SeekTimeShift(ChannelHandle, int) override {}
    OpenState StreamState(SoundHandle) override { return OpenState::kNone; }
};

// No device: every command fails as with an unknown device.
class NullMci final : public Mci {
 public:
    int Send(const std::string&, std::string&) override { return kInvalidDeviceName; }
};

// No session bus: nothing is published and nobody asks.
class NullDesktopMedia final : public DesktopMedia {
 public:
    void Publish(const NowPlaying&) override {}
    bool TakeRequest(MediaRequest&) override { return false; }
};

// These are defined before `current` in this file, so they are initialised before it points at
// them, and they live for the whole program.
NullGui null_gui;
NullSystem null_system;
NullSurface null_surface;
NullAudioEngine null_audio;
NullMci null_mci;
NullDesktopMedia null_media;

Bindings current{&null_gui, &null_system, &null_surface, &null_audio, &null_mci, &null_media};

}  // namespace

// Never null: `current` starts on the null objects, and Bind replaces each null pointer with one.
Gui& TheGui() { return *current.gui; }
System& TheSystem() { return *current.system; }
Surface& TheSurface() { return *current.surface; }
AudioEngine& TheAudioEngine() { return *current.audio; }
Mci& TheMci() { return *current.mci; }
DesktopMedia& TheDesktopMedia() { return *current.media; }

// The message goes to whatever System is bound at the time of the call; while none is bound it is
// dropped.
void ShowError(const std::string& title, const std::string& text) {
    current.system->MessageBox(title, text);
}

// Each facility is set on its own and nothing is kept from earlier binds: Bind({&gui}) binds that
// GUI and puts the other five back on their null objects, even if real ones were bound before.
// Only pointers are stored, so each bound object must outlive its binding.
void Bind(const Bindings& bindings) {
    current.gui = bindings.gui ? bindings.gui : &null_gui;
    current.system = bindings.system ? bindings.system : &null_system;
    current.surface = bindings.surface ? bindings.surface : &null_surface;
    current.audio = bindings.audio ? bindings.audio : &null_audio;
    current.mci = bindings.mci ? bindings.mci : &null_mci;
    current.media = bindings.media ? bindings.media : &null_media;
}

}  // namespace platform
