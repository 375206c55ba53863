// What a running search hands down to every step that loops or waits: the
// window's message pump, the state of its Stop button, and the tally of
// what its bounds passed over (passedover.h).
//
// The search pumps at fixed points only: at every folder of a walk, for
// every file that passes the exclude and date tests, before every archive,
// while the PDF converter runs and at the archive components' progress
// reports. Stop can only be pressed inside a pump, so each of those points
// reads StopRequested() right after pumping: the walk ends at the next
// file, the converter is ended, a running extraction is cancelled at its
// next block.
#pragma once

#include <functional>

#include "app/search/passedover.h"
#include "app/search/searchhost.h"
#include "platform/messagepump.h"

namespace lorvane::app::search {

class TSearchContext {
public:
    // All must outlive the context; `stopRequested` is the engine's Stop.
    TSearchContext(SearchHost& host, const bool& stopRequested, TPassedOver& passedOver)
        : host_(host), stop_(stopRequested), passedOver_(passedOver) {}

    void Pump() const { host_.PumpMessages(); }
    bool StopRequested() const { return stop_; }
    // Counts a file, a member or a text that a bound passed over.
    void PassedOver(PassedOverReason reason, int64_t count = 1) const { passedOver_.Add(reason, count); }
    // Counts a member whose write failed with the system's error `error`.
    void WriteFailed(int error) const { passedOver_.AddWriteFailure(error); }

    // The two as the plain hooks of the parts that know no search (the
    // folder walk, the process runner, the archive components).
    platform::MessagePump PumpHook() const {
        return [this] { Pump(); };
    }
    std::function<bool()> StopHook() const {
        return [this] { return StopRequested(); };
    }

private:
    SearchHost& host_;
    const bool& stop_;
    TPassedOver& passedOver_;
};

}  // namespace lorvane::app::search
