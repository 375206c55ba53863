/*
 * Checks the XML tree that the spreadsheet readers build. TLVXMLEngine loads bytes into TLVXMLItem
 * nodes, each with a tag, value, attributes, children and parent, and FindItem searches them from
 * the root. The tests pin down byte order marks and declarations, which whitespace counts as text,
 * entity decoding and case-sensitive names. They also check comments as leaf items, and how deep,
 * entity-defining, oversized and garbage input is handled.
 */
#include <gtest/gtest.h>

#include <string>

#include "spreadsheets/model/sheeterror.h"
#include "spreadsheets/sheetxml/sheetxmltree.h"

using namespace lorvane::spreadsheets;

namespace {

std::string Names(TLVXMLItem& item) {
    std::string out;
    // Comment items have an empty tag name, so they appear as #.
    for (const TLVXMLItem* child : item.Items) out += (child->TagName.empty() ? "#" : child->TagName) + " ";
    return out;
}

}  // namespace

TEST(SheetXml, MarkAndEncodingGiveTheSameTree) {
    const std::string body = "<r><t>\xC3\xA9t\xC3\xA9</t><t a=\"\xC3\xA9\"/></r>";
    // A plain body, the same body after a UTF-8 byte order mark, and the same body after an XML
    // declaration must all decode to U+00E9 and give the root level 1.
    for (const std::string& part : {body, "\xEF\xBB\xBF" + body, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body}) {
        TLVXMLEngine engine;
        engine.LoadFromBytes(part);
        TLVXMLItem* r = engine.FindItem(nullptr, "r");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Items[0]->Value, u"\u00e9t\u00e9");
        EXPECT_EQ(r->Items[1]->Attribute("a")->Value, u"\u00e9");
        EXPECT_EQ(r->Level, 1);
    }
}

TEST(SheetXml, TextKeepsItsSpaceButIndentationIsNotText) {
    TLVXMLEngine engine;
    engine.LoadFromBytes(
        "<sst>\n  <si>\n    <t>\n  lead and trail  </t>\n  </si>\n  <si><t xml:space=\"preserve\"> </t></si>"
        "\n  <si><t>a<![CDATA[ <b> ]]></t></si></sst>");
    TLVXMLItem& sst = *engine.FindItem(nullptr, "sst");
    EXPECT_EQ(sst.Value, u"");
    // Whitespace-only text between elements is dropped, so sst and si hold no value. Text inside t
    // keeps its leading newline and trailing spaces, a preserved lone space stays, and CDATA
    // content joins the surrounding text unparsed.
    ASSERT_EQ(Names(sst), "si si si ");
    EXPECT_EQ(sst.Items[0]->Value, u"");
    EXPECT_EQ(sst.Items[0]->Items[0]->Value, u"\n  lead and trail  ");
    EXPECT_EQ(sst.Items[1]->Items[0]->Value, u" ");
    EXPECT_EQ(sst.Items[2]->Items[0]->Value, u"a <b> ");
}

TEST(SheetXml, EntitiesDecodedOnceAndNamesCaseSensitive) {
    TLVXMLEngine engine;
    engine.LoadFromBytes("<Root><v>&amp;lt; &lt; &#x41;&#66; &para; &unknown;</v><SheetData/></Root>");
    // &amp;lt; decodes once to &lt;, and numeric references in hex and decimal decode. Named
    // entities outside the XML set, such as &para;, stay as written.
    EXPECT_EQ(engine.FindItem(nullptr, "v")->GetValue(), u"&lt; < AB &para; &unknown;");
    EXPECT_EQ(engine.FindItem(nullptr, "sheetData"), nullptr);
    EXPECT_NE(engine.FindItem(nullptr, "SheetData"), nullptr);
    EXPECT_EQ(engine.FindItem(nullptr, "root"), nullptr);
    EXPECT_EQ(LocalName("x:sheetData"), "sheetData");
    EXPECT_EQ(LocalName("sheetData"), "sheetData");
}

TEST(SheetXml, CommentIsALeafAndAdoptsNothing) {
    TLVXMLEngine engine;
    engine.LoadFromBytes("<a><b/><!-- note <c/> --><c x=\"1\">t</c></a>");
    TLVXMLItem& a = *engine.FindItem(nullptr, "a");
    ASSERT_EQ(Names(a), "b # c ");
    EXPECT_EQ(a.Items[1]->Kind, TLVXMLItemKind::ikComment);
    EXPECT_EQ(a.Items[1]->Value, u" note <c/> ");
    EXPECT_TRUE(a.Items[1]->Items.empty());
    EXPECT_EQ(a.Items[2]->Parent, &a);
    // An attribute is itself found by FindItem under its name, with its value as Value.
    EXPECT_EQ(engine.FindItem(nullptr, "x")->Value, u"1");
}

TEST(SheetXml, HostileInputIsBounded) {
    // Deep nesting neither recurses nor fails.
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<d>";
    TLVXMLEngine engine;
    engine.LoadFromBytes(deep);
    EXPECT_NE(engine.FindItem(nullptr, "d"), nullptr);
    EXPECT_EQ(engine.FindItem(nullptr, "none"), nullptr);
    // Entities defined in a document type stay unexpanded.
    engine.LoadFromBytes(
        "<!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">"
        "<!ENTITY x SYSTEM \"file:///etc/passwd\">]><l>&b;&x;</l>");
    EXPECT_EQ(engine.FindItem(nullptr, "l")->Value, u"&b;&x;");
    // Too many items: the load is refused instead of growing without bound.
    engine.MaxItems = 1000;
    std::string many;
    // This loop makes MaxItems / 2 + 2 = 502 elements. With their root that is only 503, so the
    // throw shows that the attributes count toward the 1000 items too.
    for (size_t i = 0; i <= engine.MaxItems / 2 + 1; ++i) many += "<e a=\"1\"/>";
    EXPECT_THROW(engine.LoadFromBytes("<r>" + many + "</r>"), ESpreadSheetError);
    // Garbage gives some tree and no error.
    engine.LoadFromBytes(std::string("\x00\xff<<>>&&;</x><y", 14));
}
