/*
 * Tests the XML engine that parses bytes into a tree of items under RootItem: text placement,
 * entity decoding, the item limit, deep nesting and namespaces. Shape flattens a tree through
 * WalkItems, writing a marker for each item kind on entry and closing elements on leave, so one
 * string checks both order and nesting.
 */
#include <gtest/gtest.h>

#include <string>

#include "documents/xml/xmltree.h"
#include "documents/zip/ziparchive.h"
#include "tests/support/testsupport.h"

using namespace lorvane::documents;

namespace {

// Only elements get a closing marker; the root is an element with an empty tag name, so every
// shape opens with "<>" and ends with "</>".
std::string Shape(const TLVXMLItem& item) {
    std::string out;
    WalkItems(
        const_cast<TLVXMLItem&>(item),
        [&](TLVXMLItem& i) {
            switch (i.Kind) {
                case TLVXMLItemKind::ikProperty: out += "<" + i.TagName + ">"; break;
                case TLVXMLItemKind::ikAttribute:
                    out += "@" + i.TagName + "=" + std::string(i.Value.begin(), i.Value.end()) + ";";
                    break;
                case TLVXMLItemKind::ikText: out += "'" + std::string(i.Value.begin(), i.Value.end()) + "'"; break;
                case TLVXMLItemKind::ikComment: out += "#"; break;
                case TLVXMLItemKind::ikCDATA: out += "?"; break;
            }
            return true;
        },
        [&](TLVXMLItem& i) {
            if (i.IsElement()) out += "</>";
        });
    return out;
}

}  // namespace

TEST(XmlTree, TextKeepsItsPlaceBetweenAndAfterChildren) {
    TLVXMLEngine e;
    e.LoadFromBytes("<?xml version=\"1.0\"?>\n<p id=\"&quot;1&quot;\">a<b>b</b>c<i/>d<!--x--></p>\n");
    // The declaration gives no item, the attribute comes first under p with its entities decoded,
    // and the empty element i still closes.
    EXPECT_EQ(Shape(e.RootItem), "<><p>@id=\"1\";'a'<b>'b'</>'c'<i></>'d'#</></>");
    TLVXMLItem* p = e.FindItem(nullptr, "P");
    ASSERT_NE(p, nullptr);
    // GetValue joins only p's own text, while InnerText also takes the text inside b; FindItem
    // matched "P" to p, but FindChild below is exact about case.
    EXPECT_EQ(p->GetValue(), u"acd");
    EXPECT_EQ(p->InnerText(), u"abcd");
    EXPECT_EQ(p->Level, 1);
    EXPECT_EQ(p->Items[2]->Parent, p);
    EXPECT_EQ(p->Attribute("id")->Value, u"\"1\"");
    EXPECT_EQ(p->FindChild("P"), nullptr);  // exact
    EXPECT_NE(p->FindChild("b"), nullptr);
}

TEST(XmlTree, ValuesAreStoredDecodedAndReturnedUnchanged) {
    TLVXMLEngine e;
    // Each entity is decoded once, so "&amp;lt;" stays "&lt;", and CDATA joins the text after it
    // into one value.
    e.LoadFromBytes("<r><t>\"quoted\" </t><t>&gt;&gt;x</t><t>&amp;lt;</t><t><![CDATA[a<b]]>&amp;c</t></r>");
    std::vector<std::u16string> values;
    for (const auto& t : e.FindItem(nullptr, "r")->Items) values.push_back(t->GetDecodedValue());
    EXPECT_EQ(values, (std::vector<std::u16string>{u"\"quoted\" ", u">>x", u"&lt;", u"a<b&c"}));
}

TEST(XmlTree, HtmlEntitiesOnlyWhenAsked) {
    TLVXMLEngine e;
    e.LoadFromBytes("<p>caf&eacute;</p>");
    EXPECT_EQ(e.FindItem(nullptr, "p")->Value, u"caf&eacute;");
    e.HtmlEntities = true;
    e.LoadFromBytes("<p>caf&eacute;</p>");
    EXPECT_EQ(e.FindItem(nullptr, "p")->Value, u"caf\u00e9");
    EXPECT_EQ(e.RootItem.Items.size(), 1u);  // the reload replaced the tree
}

TEST(XmlTree, DeepNestingBuildsWalksAndFreesWithoutRecursion) {
    constexpr int kDepth = 100000;
    std::string in;
    // No tag is ever closed, yet each d is still built inside the one before it, as the depth
    // count below shows.
    for (int i = 0; i < kDepth; ++i) in += "<d>";
    in += "x";
    {
        TLVXMLEngine e;
        e.LoadFromBytes(in);
        TLVXMLItem* deepest = e.FindItem(nullptr, "d");
        int depth = 0;
        while (deepest != nullptr && !deepest->Items.empty() && deepest->Items[0]->IsElement()) {
            deepest = deepest->Items[0].get();
            ++depth;
        }
        EXPECT_EQ(depth, kDepth - 1);
        EXPECT_EQ(e.RootItem.InnerText(), u"x");
    }
}

TEST(XmlTree, TooManyItemsRaise) {
    TLVXMLEngine e;
    e.MaxItems = 5;
    // With MaxItems at 5 this load of four items passes; the next two hold six items each and
    // throw.
    e.LoadFromBytes("<a x=\"1\"><b/>t</a>");  // a, x, b, text: 4 items
    EXPECT_THROW(e.LoadFromBytes("<a x=\"1\" y=\"2\" z=\"3\"><b/>t</a>"), EXmlError);
    EXPECT_THROW(e.LoadFromBytes("<a><b/><b/><b/><b/><b/></a>"), EXmlError);
}

TEST(XmlTree, EntityBombExpandsNothing) {
    REQUIRE_SHARED_FIXTURE(path, "xlsx/poi_poc-xmlbomb.xlsx");
    TZipArchive zip;
    zip.LoadFromFile(path);
    const std::string xml = zip.GetDataByName("xl/sharedStrings.xml");
    TLVXMLEngine e;
    e.LoadFromBytes(xml);
    const TLVXMLItem* t = e.FindItem(nullptr, "t");
    ASSERT_NE(t, nullptr);
    // Entity references stay as written and the value is shorter than the whole part, so nothing
    // was expanded.
    EXPECT_EQ(t->Value.substr(0, 15), u"test123&a5;&a5;");
    EXPECT_LT(t->Value.size(), xml.size());
}

// Each element carries the namespace its prefix (or the default) is bound
// to where it stands; declarations hold for their element's subtree only.
TEST(XmlTree, ElementsCarryTheirNamespace) {
    TLVXMLEngine e;
    e.LoadFromBytes(
        "<r xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:a><b/><p:c xmlns:p=\"urn:inner\"/><d xmlns=\"\"/>"
        "<q:e/><xml:f/></p:a><p:g/></r>");
    std::string got;
    WalkItems(e.RootItem, [&](TLVXMLItem& i) {
        if (i.IsElement() && !i.TagName.empty())
            got += std::string(i.LocalName()) + "=" + std::string(i.NamespaceUri) + " ";
        return true;
    });
    // b takes the default urn:d, the redeclared p holds for c alone so g is urn:p again, the empty
    // xmlns on d clears the default, undeclared q gives nothing, and the xml prefix needs no
    // declaration.
    EXPECT_EQ(got, "r=urn:d a=urn:p b=urn:d c=urn:inner d= e= f=http://www.w3.org/XML/1998/namespace g=urn:p ");

    // A reload forgets the previous part's declarations.
    e.LoadFromBytes("<p:a/>");
    ASSERT_EQ(e.RootItem.Items.size(), 1u);
    EXPECT_EQ(e.RootItem.Items[0]->NamespaceUri, "");
}
