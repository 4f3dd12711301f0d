/*
 * Puts the shared state of settings, station directory, playlist, playback, recorder, skin, window
 * pictures, playlist window, screen, bars, marquee, desktop media and title log back to start
 * values with one call, so start-up begins from a known state.
 */
#include "app/program_state.h"

#include "app/desktop_media.h"
#include "app/settings.h"
#include "app/title_log.h"
#include "audio/playback_controller.h"
#include "audio/recorder.h"
#include "model/playlist.h"
#include "model/station_directory.h"
#include "ui/playlist_window.h"
#include "ui/window_shape.h"
#include "visual/bars.h"
#include "visual/marquee.h"
#include "visual/screen.h"
#include "visual/skin_images.h"

namespace app {

void ResetProgramState() {
    model::ResetSettings();
    model::ResetStationDirectory();
    model::ResetPlaylist();
    audio::ResetPlayback();
    audio::ResetRecorder();
    visual::ResetSkin();
    ui::ResetWindowPictures();
    ui::ResetPlaylistWindow();
    visual::ResetScreen();
    visual::ResetBars();
    visual::ResetMarquee();
    ResetDesktopMedia();
    ResetTitleLog();
}

}  // namespace app
