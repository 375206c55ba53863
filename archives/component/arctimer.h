// The stopwatch of an extraction run; paused spans (error reports, member
// set-up, password prompts) do not count.
#pragma once

#include <cstdint>

namespace lorvane::archives {

class TArcTimer {
public:
    void Start();
    void Stop();
    void Pause();
    void Resume();
    bool Started() const { return start_ != 0; }
    bool Paused() const { return pause_ != 0; }
    // Seconds between Start and Stop, pauses left out.
    double Elapsed() const { return elapsed_; }

private:
    static int64_t NowMs();
    int64_t start_ = 0;
    int64_t pause_ = 0;
    double elapsed_ = 0;
};

// Pauses a timer for one scope; an inner pause leaves an outer one alone.
class TTimerPause {
public:
    explicit TTimerPause(TArcTimer& t) : t_(t), owner_(!t.Paused()) {
        if (owner_) t_.Pause();
    }
    ~TTimerPause() {
        if (owner_) t_.Resume();
    }
    TTimerPause(const TTimerPause&) = delete;
    TTimerPause& operator=(const TTimerPause&) = delete;

private:
    TArcTimer& t_;
    bool owner_;
};

}  // namespace lorvane::archives
