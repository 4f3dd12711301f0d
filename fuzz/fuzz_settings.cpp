// Any bytes as config.txt: the reader ends, never reads past the file, and makes no more
// playlist entries than the file has bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/program_state.h"
#include "app/settings.h"
#include "model/playlist.h"

// The program reads config.txt in its working folder: the fuzzer gets a folder of its own,
// before it reads its corpus (whose folders it is given by their full paths).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char folder[] = "/tmp/vexa-fuzz-settings-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
    std::atexit([] {
        unlink(app::kSettingsFileName);
        rmdir(folder);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(app::kSettingsFileName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    app::ResetProgramState();
    app::LoadSettings();
    if (model::Playlist.Count() > static_cast<int>(size)) std::abort();
    return 0;
}
