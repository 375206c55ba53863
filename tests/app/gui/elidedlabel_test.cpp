#include "app/gui/elidedlabel.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHBoxLayout>

namespace {

const QString kLead = QStringLiteral("Matches in: ");

// A label in a window of `width` pixels, as the main window holds it: its
// lead always drawn whole, the rest giving way in its middle.
struct Case {
    const char* name;
    QString text;
    int width;
    bool whole;  // drawn as it stands
};

}  // namespace

TEST(ElidedLabelTest, DrawsTheLeadWholeAndThePathShortenedInItsMiddle) {
    const QString path = QStringLiteral("/") + QString(300, QLatin1Char('a')) + QStringLiteral("/") +
                         QString(300, QLatin1Char('b')) + QStringLiteral("/name.txt");
    const Case cases[] = {
        {"short path, wide", kLead + QStringLiteral("/tmp/a.txt"), 600, true},
        {"long path, wide", kLead + path, 1200, false},
        {"long path, narrow", kLead + path, 200, false},
        {"member of an archive", QStringLiteral("Matches in: name.txt (in ") + path + QStringLiteral(".zip)"), 400,
         false},
        {"without the lead", path, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* label = new lorvane::TElidedLabel(kLead, &window);
        layout->addWidget(label);
        layout->addStretch();
        label->SetText(c.text);
        window.resize(c.width, 40);
        window.show();
        layout->activate();

        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->toolTip(), c.text);
        // The label asks for no more than its lead and an ellipsis.
        const QFontMetrics metrics = label->fontMetrics();
        EXPECT_LE(label->minimumSizeHint().width(),
                  metrics.horizontalAdvance(kLead + QChar(0x2026)) + 2 * label->frameWidth() + 2 * label->margin());
        EXPECT_LE(window.minimumSizeHint().width(), c.width);
        const QString drawn = label->ShownText();
        EXPECT_LE(metrics.horizontalAdvance(drawn), label->contentsRect().width());
        if (c.whole) {
            EXPECT_EQ(drawn, c.text);
            continue;
        }
        ASSERT_EQ(drawn.count(QChar(0x2026)), 1) << drawn.toStdString();
        const qsizetype cut = drawn.indexOf(QChar(0x2026));
        if (c.text.startsWith(kLead)) {
            EXPECT_GE(cut, kLead.size());
        }
        EXPECT_TRUE(c.text.startsWith(drawn.left(cut)));
        EXPECT_TRUE(c.text.endsWith(drawn.mid(cut + 1)));
        // The room is used: the drawn text is no shorter than needed.
        EXPECT_GT(metrics.horizontalAdvance(drawn + QStringLiteral("WW")), label->contentsRect().width());
    }
}
