/*
 * Runs the playlist window: a toggle opens it directly below the main window or closes it, it is
 * filled from the model's playlist, and its buttons add files picked in a requester or remove the
 * selected entries. Removal takes two steps: selected entries are marked with kDeletionMarker,
 * then RebuildPlaylistView walks the playlist, deleting marked entries and listing the rest.
 * PlaylistWindowFlags records whether the window is shown and whether the one-time shaping has
 * run.
 */
#include "ui/playlist_window.h"

#include "audio/playback_controller.h"
#include "common/ids.h"
#include "common/text.h"
#include "model/playlist.h"
#include "model/settings.h"
#include "platform/platform.h"
#include "ui/window_shape.h"
#include "visual/skin_images.h"

namespace ui {
namespace {

using common::ControlId;
using common::ImageId;
using common::kBlack;
using common::kMainWindowHeight;
using common::kPlaylistWindowHeight;
using common::kPlaylistWindowWidth;
using common::kWhite;
using common::WindowId;

constexpr const char* kWindowTitle = "Mp3_list";
constexpr const char* kRequesterTitle = "charger MP3";
// Matches the four case spellings of the .mp3 extension.
constexpr const char* kMp3Filter = "MP3 (*.mp3 *.MP3 *.Mp3 *.mP3)";

platform::Gui& Gui() { return platform::TheGui(); }

bool OpenBelowMainWindow() {
    const platform::Point corner = Gui().WindowPosition(WindowId::MainWindow);
    // Same x as the main window and y just past its height, so the two windows stack edge to edge.
    return Gui().OpenWindow(WindowId::PlaylistWindow, corner.x, corner.y + kMainWindowHeight,
                            kPlaylistWindowWidth, kPlaylistWindowHeight, kWindowTitle,
                            platform::WindowKind::kTool);
}

// Once per run: the shaped instance stretches the skin picture both windows are painted from.
void ShapeFirstInstance() {
    // The result is not checked: the shaped flag is set either way, so this runs once until
    // ResetPlaylistWindow clears it.
    OpenBelowMainWindow();
    ShapeWindow(WindowId::PlaylistWindow, ImageId::SkinImage, kWhite);
    PlaylistWindowFlags.PlaylistShaped = true;
    Gui().CloseWindow(WindowId::PlaylistWindow);
}

void CreatePlaylistControls() {
    Gui().CreateListBox(ControlId::PlaylistView, 10, 10, 280, 130);
    Gui().SetControlColours(ControlId::PlaylistView, visual::Skin.TextColour, kBlack);
    Gui().CreateImageButton(ControlId::AddButton, 30, 145, 20, 20,
                            visual::ImageOf(ImageId::AddImage));
    Gui().CreateImageButton(ControlId::RemoveButton, 80, 145, 20, 20,
                            visual::ImageOf(ImageId::RemoveImage));
}

void OpenPlaylistWindow() {
    if (!PlaylistWindowFlags.PlaylistShaped) ShapeFirstInstance();
    // The caller has already flipped PlaylistShown, so after a failed open it stays true and the
    // next toggle only closes.
    if (!OpenBelowMainWindow()) return;
    // A tool window from its birth: turning a shown window into one would unmap and map it
    // again under the window manager's feet. This only brings it on top and activates it.
    Gui().SetToolWindow(WindowId::PlaylistWindow, true);
    PaintSkin(WindowId::PlaylistWindow, ImageId::SkinImage);
    CreatePlaylistControls();
    FillPlaylistView();
    // Selects the item at PlaylistIndex again, as the last click in the list left it.
    Gui().SetControlState(ControlId::PlaylistView, model::PlaylistIndex);
}

// Without a folder of its own the requester starts in the user's home folder.
std::string RequesterFolder() {
    if (!model::Settings.LastMp3Folder.empty()) return model::Settings.LastMp3Folder;
    return platform::TheSystem().HomeFolder();
}

void InsertFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // Each path makes one entry, named by its file part and keeping the full path.
        model::PlaylistEntry& entry = model::Playlist.Insert();
        entry.Name = common::FilePart(path);
        entry.Path = path;
    }
}

}  // namespace

PlaylistWindowState PlaylistWindowFlags;

void ResetPlaylistWindow() { PlaylistWindowFlags = PlaylistWindowState{}; }

void TogglePlaylistWindow() {
    PlaylistWindowFlags.PlaylistShown = !PlaylistWindowFlags.PlaylistShown;
    if (!PlaylistWindowFlags.PlaylistShown) {
        Gui().CloseWindow(WindowId::PlaylistWindow);
        return;
    }
    OpenPlaylistWindow();
}

void SelectPlaylistEntry() {
    model::PlaylistIndex = Gui().ControlState(ControlId::PlaylistView);
    // A state of 0 leaves the current entry as it was; otherwise one less is passed, so state 3
    // calls SelectIndex(2); file mode is set either way.
    if (model::PlaylistIndex > 0) model::Playlist.SelectIndex(model::PlaylistIndex - 1);
    audio::Playback.FileMode = true;
}

void AddPlaylistFiles() {
    // The pressed image stays up while the modal requester is open.
    Gui().SetButtonImage(ControlId::AddButton, visual::ImageOf(ImageId::AddPressedImage));
    const std::vector<std::string> paths =
        platform::TheSystem().OpenFiles(kRequesterTitle, RequesterFolder(), kMp3Filter);
    // A cancelled requester clears the folder, so the next one starts in the home folder;
    // otherwise the first chosen path's folder is kept.
    model::Settings.LastMp3Folder =
        paths.empty() ? std::string() : common::FolderPart(paths.front());
    InsertFiles(paths);
    RebuildPlaylistView();
    Gui().SetButtonImage(ControlId::AddButton, visual::ImageOf(ImageId::AddImage));
}

void RemovePlaylistEntries() {
    Gui().SetButtonImage(ControlId::RemoveButton, visual::ImageOf(ImageId::RemovePressedImage));
    // Marking deletes nothing, so item i and entry i share an index through the whole loop; the
    // rebuild afterwards does the deleting.
    if (model::Playlist.Count() >= 1) {
        const int items = Gui().ItemCount(ControlId::PlaylistView);
        for (int i = 0; i < items; ++i) {
            if (!Gui().IsItemSelected(ControlId::PlaylistView, i)) continue;
            model::Playlist.SelectIndex(i);
            model::Playlist.MarkCurrent(kDeletionMarker);
        }
        RebuildPlaylistView();
    }
    Gui().SetButtonImage(ControlId::RemoveButton, visual::ImageOf(ImageId::RemoveImage));
}

void FillPlaylistView() {
    model::Playlist.Reset();
    // Items are appended without clearing the view, so this fits a freshly created list.
    while (model::Playlist.Next())
        Gui().AddItem(ControlId::PlaylistView, model::Playlist.Current()->Name);
}

// Deleting moves the cursor back one entry, so the walk still visits every entry once.
void RebuildPlaylistView() {
    // Cleared first, so each remaining entry is listed exactly once.
    Gui().ClearItems(ControlId::PlaylistView);
    model::Playlist.Reset();
    while (model::Playlist.Next()) {
        const model::PlaylistEntry* entry = model::Playlist.Current();
        if (entry->Name == kDeletionMarker) {
            model::Playlist.DeleteCurrent();
        } else {
            Gui().AddItem(ControlId::PlaylistView, entry->Name);
        }
    }
}

}  // namespace ui
