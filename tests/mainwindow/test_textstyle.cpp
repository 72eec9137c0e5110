// The text-style group of the kinds that show text, set by name as a layout
// record sets it: every such kind takes the whole group and shows it in its
// font, and a name outside the group is left to the other appliers.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <memory>

#include "mainwindow/controlfactory.h"
#include "mainwindow/kinds.h"

namespace {

const char *const kTextKinds[] = {"Label",     "TextField", "TextArea",     "Listbox",
                                  "PopupMenu", "CheckBox",  "LimitedField", "CustomheiFld"};

TEST(TextStyle, EveryTextKindTakesTheWholeGroupByName)
{
    kinds::TextStyle expected;
    expected.font = QStringLiteral("Arial");
    expected.size = 17;
    expected.bold = expected.italic = expected.underline = true;
    const QFont want = expected.toFont();
    for (const char *kind : kTextKinds) {
        SCOPED_TRACE(kind);
        QWidget container;
        std::unique_ptr<QObject> c(mainwin::makeControl(QString::fromLatin1(kind), &container, nullptr));
        ASSERT_TRUE(c);
        const QList<QPair<const char *, QVariant>> group = {
            {"TextFont", QStringLiteral("Arial")}, {"TextSize", 17.0}, {"Bold", true}, {"Italic", true}, {"Underline", true}};
        for (const auto &[name, value] : group)
            EXPECT_TRUE(mainwin::applyDesignProperty(c.get(), QString::fromLatin1(name), value)) << name;
        const QFont got = qobject_cast<QWidget *>(c.get())->font();
        EXPECT_EQ(got.family(), want.family());
        EXPECT_EQ(got.pointSizeF(), want.pointSizeF());
        EXPECT_EQ(got.pixelSize(), want.pixelSize());
        EXPECT_TRUE(got.bold());
        EXPECT_TRUE(got.italic());
        EXPECT_TRUE(got.underline());
    }
}

TEST(TextStyle, OtherDesignNamesStillReachTheirKind)
{
    QWidget container;
    auto *label = static_cast<kinds::Label *>(mainwin::makeControl(QStringLiteral("Label"), &container, nullptr));
    ASSERT_TRUE(mainwin::applyDesignProperty(label, QStringLiteral("TextAlign"), 3));
    ASSERT_TRUE(mainwin::applyDesignProperty(label, QStringLiteral("Bold"), true));
    // Restyling for the font keeps what the kind's own properties set.
    EXPECT_EQ(label->textAlignCode(), 3);
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    EXPECT_TRUE(label->bold());
    EXPECT_FALSE(mainwin::applyDesignProperty(label, QStringLiteral("NoSuchProperty"), 1));
}

} // namespace

namespace {

// The first and last columns holding a dark pixel, or (-1, -1).
QPair<int, int> inkColumns(const QImage &img)
{
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (qGray(img.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

// A right-aligned caption a little wider than its box (the item page's
// "Warranty Expires" in 75 pixels) is drawn smaller so that it is whole;
// one that fits is drawn as it always was; the label's font is untouched.
TEST(TextStyle, OneLineCaptionWiderThanItsBoxShowsWhole)
{
    QWidget container;
    auto *label = static_cast<kinds::Label *>(mainwin::makeControl(QStringLiteral("Label"), &container, nullptr));
    for (const auto &[name, value] : QList<QPair<const char *, QVariant>>{
             {"TextFont", QStringLiteral("Helvetica")}, {"TextSize", 10.0}, {"Bold", true}, {"TextAlign", 3}})
        ASSERT_TRUE(mainwin::applyDesignProperty(label, QString::fromLatin1(name), value));
    label->setGeometry(0, 0, 75, 18);
    const QFont before = label->font();

    label->setText(QStringLiteral("Warranty Expires"));
    ASSERT_GT(QFontMetrics(before).horizontalAdvance(label->text()), 75) << "the fixture must overflow";
    const auto [first, last] = inkColumns(label->grab().toImage());
    EXPECT_GT(first, 0) << "the caption's first letter is cut";
    EXPECT_LT(last, 75);
    EXPECT_EQ(label->font(), before);
    EXPECT_EQ(label->text(), QStringLiteral("Warranty Expires"));

    // A caption that fits is drawn as any label draws it.
    label->setText(QStringLiteral("Notes"));
    QLabel plain;
    plain.setFont(before);
    plain.setPalette(label->palette());
    plain.setAutoFillBackground(label->autoFillBackground());
    plain.setAlignment(label->alignment());
    plain.setGeometry(label->geometry());
    plain.setText(QStringLiteral("Notes"));
    EXPECT_EQ(inkColumns(label->grab().toImage()), inkColumns(plain.grab().toImage()));
}

} // namespace
