// The window's three archive components (UnZip1, UnRar1, UnCab1) as the
// archive phase of the search drives them: every queued archive is handed
// to the component of its kind, extracted into its extraction folder, with
// passwords asked and bad passwords shown through the search's host.
//
// The components live as long as this object: a password that worked stays
// the first one tried for the next archives. Only one archive is extracted
// at a time; the search never re-enters a running component.
#pragma once

#include <functional>
#include <memory>

#include "app/search/searchhost.h"
#include "app/search/searchservices.h"

namespace lorvane::app::adapters {

class ArchiveComponents {
public:
    ArchiveComponents();
    ~ArchiveComponents();
    ArchiveComponents(const ArchiveComponents&) = delete;
    ArchiveComponents& operator=(const ArchiveComponents&) = delete;

    // Extracts every member of job.archivePath into job.extractDir. What the
    // user sees: the password prompts, "Invalid password" for a ZIP password
    // that failed (not after a cancelled prompt), the ZIP component's own
    // message for damaged data; at most one box of each per archive. The
    // component pumps through job.context, and a Stop found set there
    // cancels it. It writes within job.roomShare and the room job.roomAt
    // gives, and each member a bound passes over is counted in the
    // context's tally.
    void Extract(const app::search::ArchiveJob& job, app::search::SearchHost& host);

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The search services' archive step over one set of components, which the
// returned function keeps alive. The RAR and cabinet layers are loaded from
// the program's folder when nothing loaded them yet.
std::function<void(const app::search::ArchiveJob&, app::search::SearchHost&)> MakeArchiveExtractor();

}  // namespace lorvane::app::adapters
