"""Frames put straight into a window on a real X server: through memory shared with a local
server, in the requests themselves for a server reached over the network; none while other
windows cover the window whole."""

import os
import shutil
import subprocess
import tempfile
import unittest

from harness import Display, sanitizer_env

TEST = os.environ.get("VEXA_FRAME_OUTPUT_TEST", "build/tests/x_frame_output_test")
COVER_WATCH_TEST = os.environ.get("VEXA_COVER_WATCH_TEST", "build/tests/x_cover_watch_test")


class FrameOutputTest(unittest.TestCase):
    def setUp(self):
        self.display = Display(tcp=True)
        self.addCleanup(self.display.close)
        self.runtime = tempfile.mkdtemp(prefix="vexa-runtime-")
        self.addCleanup(shutil.rmtree, self.runtime, ignore_errors=True)

    def run_test(self, display, shared):
        # At a scale of 2 (a desktop scaled for a dense display) each frame must fill the
        # screen's whole place, twice as wide and high in device pixels.
        for scale in ("1", "2"):
            with self.subTest(scale=scale):
                env = dict(self.display.env(), DISPLAY=display, VEXA_EXPECT_SHARED=shared,
                           XDG_RUNTIME_DIR=self.runtime, QT_SCALE_FACTOR=scale, **sanitizer_env())
                result = subprocess.run([os.path.abspath(TEST)], env=env, capture_output=True,
                                        text=True, timeout=60)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_local_server_takes_the_frames_through_shared_memory(self):
        self.run_test(self.display.name, "1")

    def test_a_server_over_the_network_takes_them_in_the_requests(self):
        self.run_test(self.display.tcp_name, "0")

    def test_no_frames_while_other_windows_cover_the_window_whole(self):
        env = dict(self.display.env(), XDG_RUNTIME_DIR=self.runtime, **sanitizer_env())
        result = subprocess.run([os.path.abspath(COVER_WATCH_TEST)], env=env, capture_output=True,
                                text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
