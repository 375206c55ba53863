/*
 * Tests the shared document base through a subclass whose load calls the base load, counts the
 * call, and then replaces the lines with two fixed entries. Because of that, the line count and
 * the counter show whether the base reached the subclass's reading step. The cases cover a missing
 * file or a folder raising a document error that names the file while the old lines stay. They
 * also check that the before-event fires ahead of the load and the after-event only after a
 * successful one, that the header text comes from the OnBeforeText handler, and that Clear empties
 * the extra lists but leaves the summary properties alone.
 */
#include <gtest/gtest.h>

#include "documents/base/customword.h"
#include "documents/base/documenterror.h"
#include "tests/support/testsupport.h"

namespace {

// Records what the base does without reading anything.
class ProbeReader : public lorvane::documents::TMSCustomWordDocument {
public:
    // Counts only the loads that got past the base's file check; a throw there skips the
    // increment.
    int loads = 0;
    void LoadFromFile(const std::string& fileName) override {
        // The base call comes first so its file check can throw before the lines are touched; the
        // tests depend on this order to see the earlier lines unchanged after a failed load.
        TMSWBaseDocument::LoadFromFile(fileName);
        ++loads;
        // Clear followed by the two AddText calls always leaves exactly two lines, the empty one
        // first.
        Clear();
        AddText(u"", Lines);
        AddText(u"loaded", Lines);
    }
};

}  // namespace

TEST(DocumentBase, MissingFileRaisesWithTheNameAndKeepsLines) {
    lorvane::testsupport::TempDir dir;
    ProbeReader reader;
    reader.SetFileName(dir.Write("a.docx", "x"));
    reader.Execute();
    ASSERT_EQ(reader.Lines.Count(), 2);
    EXPECT_EQ(reader.Lines.Get(0), u"");  // AddText adds empty lines too

    // The '%s' and the non-ASCII letter in the name check that the message carries the name
    // exactly as given, with '%s' left unexpanded.
    const std::string missing = dir / "gone %s é.docx";
    reader.SetFileName(missing);
    try {
        reader.Execute();
        FAIL() << "no exception";
    } catch (const lorvane::documents::EDocumentError& e) {
        EXPECT_EQ(std::string(e.what()), "File " + missing + " is not found.");
    }
    EXPECT_EQ(reader.Lines.Count(), 2);
    // Still 1: the failed Execute never reached the subclass, so only the first load was counted.
    EXPECT_EQ(reader.loads, 1);

    // The directory exists, so this shows that an existing path is not enough; it must be a file.
    reader.SetFileName(dir.path());  // a folder is no file
    EXPECT_THROW(reader.Execute(), lorvane::documents::EDocumentError);
}

TEST(DocumentBase, EventsAroundTheLoadAndTheTextHeader) {
    lorvane::testsupport::TempDir dir;
    ProbeReader reader;
    std::string order;
    reader.OnBeforeExecute = [&](lorvane::documents::TMSWBaseDocument&) { order += "B"; };
    reader.OnAfterExecute = [&](lorvane::documents::TMSWBaseDocument&) { order += "A"; };
    reader.SetFileName(dir.Write("a.docx", "x"));
    reader.Execute();
    EXPECT_EQ(order, "BA");

    reader.SetFileName(dir / "missing");
    EXPECT_THROW(reader.Execute(), lorvane::documents::EDocumentError);
    EXPECT_EQ(order, "BAB");  // no after-event when the load fails

    // With no OnBeforeText handler the header is empty; the handler gets the string by reference
    // and whatever it assigns is returned.
    EXPECT_EQ(reader.GetTextHeader(), u"");
    reader.OnBeforeText = [](lorvane::documents::TMSWBaseDocument&, std::u16string& t) { t = u"head"; };
    EXPECT_EQ(reader.GetTextHeader(), u"head");
    EXPECT_EQ(reader.GetTextFooter(), u"");
}

TEST(DocumentBase, ClearEmptiesTheExtraListsButNotTheProperties) {
    ProbeReader reader;
    reader.Footnotes.Add(u"f");
    reader.TextBoxes.Add(u"t");
    reader.SummaryInformation.Title = "kept";
    // Clear runs on a reader that never loaded, so it must work without a file.
    reader.Clear();
    EXPECT_EQ(reader.Footnotes.Count(), 0);
    EXPECT_EQ(reader.TextBoxes.Count(), 0);
    EXPECT_EQ(reader.SummaryInformation.Title, "kept");
}
