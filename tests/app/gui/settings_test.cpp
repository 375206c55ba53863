/*
 * Checks how the settings are read from and written to a settings store in a fresh environment for
 * each test, so no stored value leaks between tests. When nothing is stored, every field falls
 * back to its default. An empty name or a value of the wrong type falls back field by field.
 * Values written and flushed survive reopening the file. The stored match font size reaches the
 * window's lists and sets the match row height.
 */
#include <gtest/gtest.h>

#include <QTreeView>

#include "app/gui/richtextdelegate.h"
#include "app/gui/settings.h"
#include "platform/settings/settingsstore.h"
#include "tests/app/gui/fakeservices.h"

namespace {

TEST(SettingsTest, MissingKeyGivesEveryDefault) {
    lorvane::guitest::Environment env;
    lorvane::platform::SettingsStore store(env.SettingsFile());
    // Nothing is written first, so each expectation below is the value ReadSettings falls back to;
    // StartupDir defaults to an empty path.
    const lorvane::TSettings s = lorvane::ReadSettings(store);
    EXPECT_EQ(s.MaxMatchLen, 300);
    EXPECT_EQ(s.MaxMatches, 500);
    EXPECT_TRUE(s.ShowHint);
    EXPECT_EQ(s.Editor, "xdg-open");
    EXPECT_EQ(s.StartupDir, "");
    EXPECT_EQ(s.MatchFontName, "MS Sans Serif");
    EXPECT_EQ(s.MatchFontSize, 8);
    EXPECT_EQ(s.ViewerFontName, "Arial");
    EXPECT_EQ(s.ViewerFontSize, 9);
    EXPECT_EQ(s.ViewerTextColor, 0);
    EXPECT_EQ(s.ViewerHighColor, 255);
}

TEST(SettingsTest, EmptyNamesAndWrongTypesFallBackOneByOne) {
    lorvane::guitest::Environment env;
    lorvane::platform::SettingsStore store(env.SettingsFile());
    store.WriteString("MatchFontName", "");
    store.WriteString("Editor", "");
    store.WriteString("MaxMatches", "12");    // a text where a number belongs
    store.WriteInteger("ViewerFontName", 3);  // a number where a text belongs
    store.WriteInteger("MaxMatchLen", 0);     // used as stored, without limits
    store.WriteInteger("ShowHint", 0);
    const lorvane::TSettings s = lorvane::ReadSettings(store);
    EXPECT_EQ(s.MatchFontName, "MS Sans Serif");
    EXPECT_EQ(s.Editor, "xdg-open");
    EXPECT_EQ(s.MaxMatches, 500);
    EXPECT_EQ(s.ViewerFontName, "Arial");
    EXPECT_EQ(s.MaxMatchLen, 0);
    // A stored 0 reads as false, unlike the empty strings above, which count as missing and give
    // the defaults.
    EXPECT_FALSE(s.ShowHint);
}

TEST(SettingsTest, WrittenValuesReadBackAfterReopening) {
    lorvane::guitest::Environment env;
    lorvane::TSettings s;
    s.MaxMatchLen = 20;
    s.MaxMatches = 4999;
    s.ShowHint = false;
    s.Editor = "\"/opt/my editor/ed\" -n";
    s.StartupDir = "/home/someone/";
    s.MatchFontName = "DejaVu Sans";
    s.MatchFontSize = 10;
    s.ViewerFontName = "DejaVu Serif";
    s.ViewerFontSize = 12;
    s.ViewerTextColor = 0x00112233;
    s.ViewerHighColor = 0x00FF0000;
    {
        lorvane::platform::SettingsStore store(env.SettingsFile());
        lorvane::WriteSettings(store, s);
        // Flushing inside the inner scope puts the values in the file before a second store opens
        // it, so the second store reads them from the file.
        ASSERT_TRUE(store.Flush());
    }
    lorvane::platform::SettingsStore again(env.SettingsFile());
    const lorvane::TSettings r = lorvane::ReadSettings(again);
    EXPECT_EQ(r.MaxMatchLen, 20);
    EXPECT_EQ(r.MaxMatches, 4999);
    EXPECT_FALSE(r.ShowHint);
    EXPECT_EQ(r.Editor, s.Editor);
    EXPECT_EQ(r.StartupDir, s.StartupDir);
    EXPECT_EQ(r.MatchFontName, s.MatchFontName);
    EXPECT_EQ(r.MatchFontSize, 10);
    EXPECT_EQ(r.ViewerFontName, s.ViewerFontName);
    EXPECT_EQ(r.ViewerFontSize, 12);
    EXPECT_EQ(r.ViewerTextColor, 0x00112233);
    EXPECT_EQ(r.ViewerHighColor, 0x00FF0000);
}

// The match rows are 2 x the font size + 1 pixels high.
TEST(SettingsTest, LoadSettingsAppliesListFontAndRowHeight) {
    struct Case {
        std::optional<int> storedSize;
        int rowHeight;
    };
    // With no stored size the font stays at 8 and rows are 2 × 8 + 1 = 17 pixels; a stored 10
    // gives 2 × 10 + 1 = 21.
    for (const Case& c : {Case{std::nullopt, 17}, Case{10, 21}}) {
        lorvane::guitest::Environment env;
        if (c.storedSize) {
            lorvane::platform::SettingsStore store(env.SettingsFile());
            store.WriteInteger("MatchFontSize", *c.storedSize);
        }
        lorvane::guitest::Window win;
        win.Make();
        win.Show();
        auto* delegate = qobject_cast<lorvane::TRichTextDelegate*>(Ui(win.w).lstLines1->itemDelegate());
        ASSERT_NE(delegate, nullptr);
        EXPECT_EQ(delegate->RowHeight(), c.rowHeight);
        EXPECT_EQ(Ui(win.w).lstFiles1->font().pointSize(), c.storedSize.value_or(8));
        // Checked in both cases, so neither the default nor a stored size leaves the two lists on
        // different families.
        EXPECT_EQ(Ui(win.w).lstLines1->font().family(), Ui(win.w).lstFiles1->font().family());
    }
}

}  // namespace
