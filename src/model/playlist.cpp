/*
 * Keeps the global playlist and last-chosen index, and moves PlaylistModel's cursor over its entry
 * vector, -1 meaning no current entry.
 */
#include "model/playlist.h"

namespace model {

PlaylistModel Playlist;
int PlaylistIndex = 0;

void ResetPlaylist() {
    Playlist = PlaylistModel{};
    PlaylistIndex = 0;
}

PlaylistEntry& PlaylistModel::Insert() {
    // Without a current entry the new one goes first; with current 2 it is inserted at index 3.
    current_ = current_ < 0 ? 0 : current_ + 1;
    return *entries_.insert(entries_.begin() + current_, PlaylistEntry{});
}

void PlaylistModel::Reset() { current_ = -1; }

bool PlaylistModel::Next() {
    if (current_ + 1 >= Count()) return false;
    ++current_;
    return true;
}

void PlaylistModel::SelectIndex(int i) { current_ = i >= 0 && i < Count() ? i : -1; }

void PlaylistModel::MarkCurrent(const std::string& text) {
    if (current_ < 0) return;
    entries_[current_].Name = text;
    entries_[current_].Path = text;
}

void PlaylistModel::DeleteCurrent() {
    if (current_ < 0) return;
    entries_.erase(entries_.begin() + current_);
    // Deleting entry 0 leaves -1, so Next reaches the new front.
    --current_;
}

const PlaylistEntry* PlaylistModel::Current() const {
    return current_ < 0 ? nullptr : &entries_[current_];
}

}  // namespace model
