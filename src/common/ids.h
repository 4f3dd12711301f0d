#pragma once

#include <array>
#include <cstddef>

// The fixed numbers under which the program knows its windows, controls, images and timer. They
// are part of the program's identity: other code and stored files rely on them. Each kind is a
// type of its own, so that a window passed where a control belongs does not compile.

namespace common {

enum class WindowId : int {
    None = -1,
    MainWindow = 0,
    PlaylistWindow = 1,
};

// No control is numbered 0.
enum class ControlId : int {
    None = 0,
    PlayButton = 1,
    PauseButton = 2,
    StopButton = 3,
    RecordButton = 4,
    PlaylistButton = 5,
    PositionBar = 6,
    AddButton = 7,
    RemoveButton = 8,
    StationCombo = 9,
    PlaylistView = 13,
    VolumeSlider = 14,
};

enum class EventKind : int {
    NoEvent = 0,
    LeftButtonPress = 513,
    RightButtonPress = 516,
    ControlEvent = 13100,
    TimerEvent = 13110,
    CloseRequest = 13116,
};

enum class TimerId : int {
    None = -1,
    ProbeTimer = 0,
};

// Skin images by number.
enum class ImageId : int {
    SkinImage = 0,
    ListButtonImage = 1,
    AddImage = 2,
    RemoveImage = 3,
    PlayImage = 4,
    PauseImage = 5,
    StopImage = 6,
    RecordImage = 7,
    PlayPressedImage = 8,
    PausePressedImage = 9,
    StopPressedImage = 10,
    RecordPressedImage = 11,
    AddPressedImage = 12,
    RemovePressedImage = 13,
    SpectrumBarImage = 14,
    TextColourImage = 15,
};
constexpr int kImageCount = 16;

// The number an id stands for, where a table or a stored file needs it.
template <typename Id>
constexpr int NumberOf(Id id) {
    return static_cast<int>(id);
}

// A fixed table with one entry for each of the first N ids of a kind, indexed by the id itself.
template <typename Id, typename T, int N>
struct TableById {
    std::array<T, N> entries{};

    static constexpr bool Holds(Id id) { return NumberOf(id) >= 0 && NumberOf(id) < N; }
    T& operator[](Id id) { return entries[static_cast<std::size_t>(NumberOf(id))]; }
    const T& operator[](Id id) const { return entries[static_cast<std::size_t>(NumberOf(id))]; }
    auto begin() const { return entries.begin(); }
    auto end() const { return entries.end(); }
};

constexpr int kMainWindowWidth = 300;
constexpr int kMainWindowHeight = 140;
constexpr int kPlaylistWindowWidth = 300;
constexpr int kPlaylistWindowHeight = 180;

}  // namespace common
