/*
 * Checks IsMemberSelected, which tests a stored member name against include masks and optional
 * exclude masks. Names match without regard to case, and empty entries are passed over. A mask
 * without a folder matches only the file part, and only when recursing; a mask with a folder must
 * match the member's folder too. The include list is taken by reference and may be rewritten: an
 * entry without a dot gains one.
 */
#include <gtest/gtest.h>

#include "tests/archives/scriptedextractor.h"

namespace lorvane::arctest {
namespace {

TEST(MemberSelection, WithTheApplicationsMask) {
    TScriptedExtractor x;
    std::vector<std::string> spec = {"*.*"};
    const struct {
        const char* name;
        bool selected;
    } cases[] = {
        {"readme", true},  // through the retry with '.' appended
        {"a.b.c", true},  {"dir\\sub\\file.txt", true}, {"dir\\sub\\", true}, {"", false},
    };
    // An empty name is never selected. A "*.*" entry already has a dot, so the spec comes back
    // unchanged.
    for (const auto& c : cases) EXPECT_EQ(x.IsMemberSelected(c.name, spec, true, nullptr), c.selected) << c.name;
    EXPECT_EQ(spec, std::vector<std::string>{"*.*"});
}

TEST(MemberSelection, EntriesAndFolders) {
    TScriptedExtractor x;
    const struct {
        std::vector<std::string> spec;
        bool recurse;
        const char* name;
        bool selected;
    } cases[] = {
        {{"readme.txt"}, true, "README.TXT", true},       // exact caseless name
        {{"*.txt"}, true, "dir\\sub\\file.txt", true},    // matched as file.txt
        {{"*.txt"}, false, "dir\\sub\\file.txt", false},  // folders differ
        {{"dir\\sub\\*.txt"}, false, "DIR\\SUB\\file.txt", true},
        {{"dir\\*.txt"}, true, "dir\\file.txt", true},  // the mask's folder is matched
        {{"dir\\*.txt"}, true, "other\\file.txt", false},
        {{"", "*.doc", "*.txt"}, true, "a.txt", true},  // empty entries are passed over
        {{"B?D"}, true, "bxd", true},
        {{"*.txt"}, true, "a.TXT.bak", false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> spec = c.spec;
        // Each case copies its spec because the call may rewrite the entries it is given.
        EXPECT_EQ(x.IsMemberSelected(c.name, spec, c.recurse, nullptr), c.selected) << c.spec.back() << " / " << c.name;
    }
}

TEST(MemberSelection, EntryWithoutDotKeepsTheDotItGains) {
    TScriptedExtractor x;
    std::vector<std::string> spec = {"data"};
    EXPECT_FALSE(x.IsMemberSelected("file.txt", spec, true, nullptr));
    // The dot is appended to the entry in place and kept, so the next call matches "data" against
    // "data.".
    EXPECT_EQ(spec, std::vector<std::string>{"data."});
    EXPECT_TRUE(x.IsMemberSelected("data", spec, true, nullptr));
}

TEST(MemberSelection, ExcludeMasksWinAndAreAnnounced) {
    TScriptedExtractor x;
    std::vector<std::string> excluded;
    x.OnExcludeFile = [&](archives::TZipCommon&, const std::string& name) { excluded.push_back(name); };
    std::vector<std::string> spec = {"*.*"};
    const std::vector<std::string> exclude = {"*.tmp"};
    // An exclude match rejects a name the include list accepts and fires OnExcludeFile once with
    // that name. keep.txt fires nothing.
    EXPECT_FALSE(x.IsMemberSelected("junk.tmp", spec, true, &exclude));
    EXPECT_TRUE(x.IsMemberSelected("keep.txt", spec, true, &exclude));
    EXPECT_EQ(excluded, std::vector<std::string>{"junk.tmp"});
}

}  // namespace
}  // namespace lorvane::arctest
