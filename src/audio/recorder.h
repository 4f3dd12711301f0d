#pragma once

#include <ctime>
#include <string>

namespace audio {

struct RecorderState {
    bool IsRecording = false;
    std::string MciReplyBuffer;
    std::string RecordingName;
};
extern RecorderState Recorder;

inline constexpr const char* kRecordingFile = "Record.wav";

void ResetRecorder();
// Record button: starts a recording of what plays, whatever is going on.
void OnRecordClicked();
// Passes one command to the recording device; the code is not looked at by anyone.
int SendMciCommand(const std::string& command);
// Opens the recording device and starts recording; the take is named when it stops.
void StartRecording();
// Saves the recording as `file_name`, then moves it to a name made of what plays and the time;
// a name already taken is never replaced: " (2)", " (3)" ... go before ".wav" instead.
void StopRecording(const std::string& file_name);
// At start-up: recordings left hidden by a process that ended without a Stop get a visible name,
// "Enregistrement récupéré" and the time of the file.
void RecoverLeftoverRecordings();
// "Fip(9-12-2024)7-5-3.wav": the source, the local date and time without leading zeros.
std::string MakeRecordingName(const std::string& source, const std::tm& when);

}  // namespace audio
