#pragma once

#include <deque>
#include <vector>

#include "platform/desktop_media.h"

namespace fakes {

// The desktop's side: requests the test queues, and what the program published.
class FakeDesktopMedia final : public platform::DesktopMedia {
 public:
    std::deque<platform::MediaRequest> requests;
    std::vector<platform::NowPlaying> published;

    void Publish(const platform::NowPlaying& now) override { published.push_back(now); }
    bool TakeRequest(platform::MediaRequest& request) override {
        if (requests.empty()) return false;
        request = requests.front();
        requests.pop_front();
        return true;
    }
};

}  // namespace fakes
