// The text-style group of the kinds that show text, set by name as a layout
// record sets it: every such kind takes the whole group and shows it in its
// font, and a name outside the group is left to the other appliers.
#include <gtest/gtest.h>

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
