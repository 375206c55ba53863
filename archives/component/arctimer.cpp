/*
 * A millisecond stopwatch on the steady clock. A start_ or pause_ of 0 means not running or not
 * paused, and Resume moves start_ forward by the paused span, so Stop's difference leaves pauses
 * out.
 */
#include "archives/component/arctimer.h"

#include <chrono>

namespace lorvane::archives {

int64_t TArcTimer::NowMs() {
    // Never 0, which marks a stopwatch that is not running.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           1;
}

void TArcTimer::Start() {
    elapsed_ = 0;
    pause_ = 0;
    start_ = NowMs();
}

void TArcTimer::Stop() {
    if (!Started()) return;
    elapsed_ = static_cast<double>(NowMs() - start_) / 1000.0;
    start_ = 0;
    pause_ = 0;
}

void TArcTimer::Pause() {
    if (Started() && pause_ == 0) pause_ = NowMs();
}

void TArcTimer::Resume() {
    if (!Started() || pause_ == 0) return;
    start_ += NowMs() - pause_;
    pause_ = 0;
}

}  // namespace lorvane::archives
