#pragma once

#include <string>

namespace platform {

// The recording device, driven by command strings ("open new type waveaudio alias A", "record
// A", "save A NAME", "close A", ...). Answers 0 or an error code; the reply text, if any, goes
// into `reply`. GUI thread only.
class Mci {
 public:
    // The error codes the program meets; every other non-zero answer is an error too.
    static constexpr int kUnrecognizedCommand = 261;
    static constexpr int kHardware = 262;
    static constexpr int kInvalidDeviceName = 263;
    static constexpr int kFileNotSaved = 286;
    static constexpr int kDuplicateAlias = 289;

    virtual ~Mci() = default;
    virtual int Send(const std::string& command, std::string& reply) = 0;
};

}  // namespace platform
