/*
 * Turns the entries and options into the shared writer's members and layout, then writes the
 * archive from them.
 */
#include "tests/archives/zipbuilder.h"

namespace lorvane::ziptest {

std::string Build(const std::vector<Entry>& entries, const Options& o) {
    std::vector<testzip::Member> members;
    for (const Entry& e : entries) {
        testzip::Member m;
        m.name = e.name;
        m.content = e.data;
        // Every member is stored (method 0), whatever its entry says.
        m.method = 0;
        m.flag = e.flag;
        m.externalAttributes = e.externalAttributes;
        // All members take the one date and time from the options.
        m.dosDateTime = o.dosDateTime;
        members.push_back(m);
    }
    testzip::Layout layout;
    layout.prefix = o.prefix;
    layout.adjustOffsets = o.adjustOffsets;
    layout.zip64 = o.zip64;
    layout.longEndRecord = o.longEndRecord;
    layout.comment = o.comment;
    layout.directorySizeDelta = o.directorySizeDelta;
    // The header key is copied only when one is given; otherwise the layout's own value stands.
    if (o.headerKey) layout.headerKeys = testzip::Keys{o.headerKey->key0, o.headerKey->key1, o.headerKey->key2};
    return testzip::Build(members, layout);
}

}  // namespace lorvane::ziptest
