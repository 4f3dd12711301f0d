#include <malloc.h>

#include <QApplication>
#include <cstdio>

#include "app/startup.h"
#include "app/title_log.h"
#include "platform/media/mci_device.h"
#include "platform/media/media_engine.h"
#include "platform/media/time_shift_store.h"
#include "platform/platform.h"
#include "platform/qt/mpris_service.h"
#include "platform/qt/preferences_file.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_gui.h"
#include "platform/qt/qt_surface.h"
#include "platform/qt/qt_system.h"
#include "platform/qt/qt_wait.h"

int main(int argc, char** argv) {
    // Every station played starts a decoding thread; with glibc's default of an arena per
    // thread (up to eight per core) the freed memory of each lies scattered and the resident
    // size creeps up play after play. Two arenas keep it flat; the threads hardly allocate.
    mallopt(M_ARENA_MAX, 2);
    // Each station's loudness measure takes a few hundred KiB at once. glibc would raise its
    // threshold for mapping blocks of their own after the first is freed, and later ones would
    // scatter over the heap play after play; a fixed threshold gives each back whole.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    platform::qt::PreferX11();
    if (platform::qt::X11DisplayMissing()) {
        std::fprintf(stderr,
                     "vexa-radio: no X display could be opened; start it from a desktop session "
                     "(X11, or Wayland with XWayland) or set DISPLAY.\n");
        return 1;
    }
    auto application = platform::qt::CreateApplication(argc, argv);
    platform::qt::QtGui gui;
    platform::qt::QtSystem system;
    platform::qt::QtSurface surface(
        [&gui](common::WindowId window) { return gui.WindowWidget(window); });
    platform::media::MediaEngine audio(platform::media::OutputChoice::kSystem,
                                       platform::qt::KeepWindowsPainted);
    const platform::Preferences preferences =
        platform::qt::ReadPreferences(platform::kPreferencesFile, stderr);
    audio.SetTimeShift({platform::media::TimeShiftFolder(), preferences.timeshift_minutes});
    audio.SetLevelling(preferences.level_stations, platform::media::kLoudnessFileName);
    app::KeepTitles(preferences.keep_titles);
    // The recorder records what plays, taken from the engine.
    platform::media::MciDevice mci([&audio] { return audio.PlaybackCapture(); });
    platform::qt::MprisService media;
    platform::Bind({&gui, &system, &surface, &audio, &mci, &media});
    app::Run();
}
