"""The playlist window of the real program: files stored in config.txt play one after the
other, heard at a PulseAudio null sink, and the window keeps below the main window."""

import time

from harness import (BACKGROUND, FIRST_ITEM, PLAY_BUTTON, PLAYLIST_BUTTON, PLAYLIST_TITLE,
                     PlayerTestCase, Sink, make_folder, make_tone, read_settings, stop,
                     wait_until, write_settings)


def start_with_two_files(test, x, y):
    """The player with a low and a high two-second tone in its playlist and its window at
    (x, y), heard at a sink of its own: (sink, folder, player, main window)."""
    sink = Sink()
    test.addCleanup(sink.close)
    folder = make_folder()
    low = make_tone(folder, "low.mp3", frequency=440, seconds=2)
    high = make_tone(folder, "high.mp3", frequency=880, seconds=2)
    write_settings(folder, station=0, volume=100, x=x, y=y, files=[low, high])
    player = test.start(folder, env=sink.env())
    return sink, folder, player, test.display.wait_for_window("Vexa Radio")


def play_the_first_of_two_files(test):
    """The player with two files, its window at (0, 0), the first file chosen in the playlist
    window and heard: (sink, player, main window)."""
    sink, _, player, main = start_with_two_files(test, x=0, y=0)
    playlist = test.open_playlist(main)
    test.display.click(*test.at(playlist, FIRST_ITEM))
    test.display.click(*test.at(main, PLAY_BUTTON))
    sink.wait_for_tone(440)
    return sink, player, main


class MinimisedPlaylistTest(PlayerTestCase):
    window_manager = True  # minimising is the window manager's

    def test_a_playlist_plays_through_while_the_window_is_minimised(self):
        sink, player, main = play_the_first_of_two_files(self)

        self.display.xdotool("windowminimize", main)
        wait_until(lambda: "IsUnMapped" in self.display.run("xwininfo", "-id", str(main)).stdout,
                   what="the main window minimised")
        # No frame is drawn now; the end of the first file must still lead to the second.
        sink.wait_for_tone(880, timeout=8)
        sink.wait_for_silence(timeout=8)
        self.assertTrue(player.running())


class SoundServerGoneTest(PlayerTestCase):
    def test_when_the_sound_server_goes_away_the_playlist_plays_on_unheard(self):
        sink, player, main = play_the_first_of_two_files(self)
        self.display.wait_for_window("low.mp3")

        stop(sink.daemon)
        # Time goes on without the server: the first file still ends and the second begins.
        self.display.wait_for_window("high.mp3", timeout=8)
        self.assertTrue(player.running())


class PlaylistTest(PlayerTestCase):
    def test_two_files_play_in_order_and_the_window_follows_the_main_one(self):
        sink, folder, player, main = start_with_two_files(self, x=100, y=50)

        playlist = self.open_playlist(main)
        self.assertEqual(self.geometry(playlist), (100, 190, 300, 180))
        # A tool window: no task-bar button, whatever the window manager.
        wait_until(lambda: "_NET_WM_STATE_SKIP_TASKBAR" in self.display.run(
            "xprop", "-id", str(playlist), "_NET_WM_STATE",
            check=False).stdout, what="a tool window")
        self.display.click(*self.at(playlist, FIRST_ITEM))
        self.display.click(*self.at(main, PLAY_BUTTON))

        sink.wait_for_tone(440)
        self.display.wait_for_window("low.mp3")
        sink.wait_for_tone(880, timeout=8)
        self.display.wait_for_window("high.mp3")
        sink.wait_for_silence(timeout=8)
        self.assertTrue(player.running())

        self.display.drag(self.at(main, BACKGROUND), (400, 300))
        wait_until(lambda: self.geometry(playlist)[:2] == (250, 340),
                   what="the playlist window to follow")

        # A right press in the playlist window ends the program in order: the settings are saved.
        self.display.click(*self.at(playlist, (200, 160)), button=3)
        self.assertEqual(player.wait_exit(), 0)
        self.assertEqual(read_settings(folder)[:3], (0, 250, 200))


class PlaylistUnderWindowManagerTest(PlayerTestCase):
    """What a listener does on the first evening, under openbox as on every desktop."""
    window_manager = True

    def active(self, window):
        """Whether the window manager holds the window for the active one."""
        return self.display.run("xdotool", "getactivewindow").stdout.strip() == str(window)

    def on_top(self, window):
        stacking = self.display.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING").stdout
        return stacking.replace(",", " ").split()[-1] == hex(window)

    def painted(self, area):
        """The area's pixels once the skin is on it and they hold still, or None."""
        first = self.display.pixels(*area)
        time.sleep(0.2)
        return first if first == self.display.pixels(*area) and any(first) else None

    def test_ten_openings_in_a_row_each_show_the_window_on_top_with_the_keyboard(self):
        _, main = self.start_with_window()
        # The first probe tick, 2 s after the start, activates the main window once, on purpose.
        time.sleep(2.5)
        for opening in range(10):
            with self.subTest(opening=opening + 1):
                window = self.open_playlist(main)
            self.assertTrue(self.active(window))
            self.assertTrue(self.on_top(window))
            self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", self.display.run(
                "xprop", "-id", str(window), "_NET_WM_STATE").stdout)
            self.display.click(*self.at(main, PLAYLIST_BUTTON))
            wait_until(lambda: self.display.find_window(PLAYLIST_TITLE) is None, timeout=5,
                       what=f"closing {opening + 1} to hide the window")

    def test_the_main_window_keeps_its_picture_and_its_screen_after_the_playlist(self):
        _, main = self.start_with_window()
        x, y, width, height = self.geometry(main)
        below_screen = (x, y + 54, width, height - 54)
        before = wait_until(lambda: self.painted(below_screen), what="the skin to be painted")

        self.open_playlist(main)
        self.display.click(*self.at(main, PLAYLIST_BUTTON))
        wait_until(lambda: self.display.find_window(PLAYLIST_TITLE) is None,
                   what="the playlist window to close")

        # A probe tick (every 2 s) would close a screen whose probe point turned black.
        time.sleep(2.5)
        self.assertEqual(self.display.pixels(*below_screen), before)
        screen = (x + 4, y + 4, 290, 50)
        first = self.display.pixels(*screen)
        wait_until(lambda: self.display.pixels(*screen) != first, timeout=3,
                   what="the visual screen to move")

    def test_both_windows_carry_the_programs_icon(self):
        _, main = self.start_with_window()
        playlist = self.open_playlist(main)
        for window in (main, playlist):
            icon = self.display.run("xprop", "-id", str(window), "_NET_WM_ICON").stdout
            for size in (16, 32, 64):
                self.assertIn(f"Icon ({size} x {size})", icon)
