#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "uicommon/LimitedField.h"
#include "uicommon/uicommon.h"
#include "uitest.h"

namespace {

QString code(int c)
{
    return QString(QChar(c));
}

// A field of a type whose owner records the keys and clicks it receives.
struct Field {
    LimitedField f;
    QStringList keys;
    QList<QPoint> clicks;
    QString ownerHandles; // keys the owner takes for itself
    explicit Field(const QString &type)
    {
        f.setFieldType(type);
        QObject::connect(&f, &LimitedField::KeyDown, [this](const QString &k, bool *handled) {
            keys << k;
            *handled = ownerHandles.contains(k);
        });
        QObject::connect(&f, &LimitedField::MouseDown, [this](int x, int y, bool *) { clicks << QPoint(x, y); });
    }
};

} // namespace

TEST(LimitedField, KeyFilterByType)
{
    struct Case {
        QString type;
        QStringList allowed, swallowed;
    };
    const QStringList controlAllowed = {code(8), code(4), code(1), code(127), code(28), code(29), code(9)};
    const std::vector<Case> cases = {
        {"Numeric", QStringList({"0", "5", "9", "."}) + controlAllowed,
         {"-", ",", "a", "Z", "+", " ", code(13), code(3), code(30), code(31), code(27), ""}},
        // A pick-only field passes on only the keys that move on.
        {"Popup Only", {code(13), code(3), code(9), code(25)}, {"a", "5", ".", " ", code(8), code(28), code(31)}},
        {"Any", {"a", "-", "5", code(13), code(30)}, {}},
        {"Date", {"a", "/", code(13)}, {}},
        {"", {"a", code(13)}, {}},
        {"Something else", {"a", "-"}, {}},
        {"numeric", {"7"}, {"x"}}, // letter case of the type is not significant
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        for (const QString &k : c.allowed)
            EXPECT_TRUE(LimitedField::keyAllowed(c.type, k)) << "key " << (k.isEmpty() ? 0 : k.at(0).unicode());
        for (const QString &k : c.swallowed)
            EXPECT_FALSE(LimitedField::keyAllowed(c.type, k)) << "key " << (k.isEmpty() ? 0 : k.at(0).unicode());
    }
}

TEST(LimitedField, TypingIntoEachType)
{
    struct Case {
        QString type;
        QString typed;
        QString text;     // the field's text afterwards
        QStringList seen; // keys the owner saw
    };
    const std::vector<Case> cases = {
        {"Numeric", "1a-2.,3.", "12.3.", {"1", "2", ".", "3", "."}},
        {"Any", "a-1", "a-1", {"a", "-", "1"}},
        {"", "xy", "xy", {"x", "y"}},
        {"Date", "1/2", "1/2", {"1", "/", "2"}}, // a date is typed; the keys reach the owner too
        {"Popup Only", "abc", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        Field fld(c.type);
        QTest::keyClicks(&fld.f, c.typed);
        EXPECT_EQ(fld.f.text(), c.text);
        EXPECT_EQ(fld.keys, c.seen);
    }
}

TEST(LimitedField, NumericSwallowsReturnEnterAndVerticalArrows)
{
    Field fld("Numeric");
    fld.f.setText("42");
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Up, Qt::Key_Down, Qt::Key_Escape})
        QTest::keyClick(&fld.f, k);
    EXPECT_TRUE(fld.keys.isEmpty());
    QTest::keyClick(&fld.f, Qt::Key_End);
    QTest::keyClick(&fld.f, Qt::Key_Backspace);
    QTest::keyClick(&fld.f, Qt::Key_Left);
    EXPECT_EQ(fld.keys, QStringList({code(4), code(8), code(28)}));
    EXPECT_EQ(fld.f.text(), QString("4"));

    // A key the owner handles does not reach the field.
    fld.ownerHandles = "7";
    QTest::keyClicks(&fld.f, "78");
    EXPECT_EQ(fld.f.text(), QString("84")); // typed where Left put the cursor
}

TEST(LimitedField, TypeSetsEditability)
{
    struct Case {
        QStringList types;
        bool readOnly;
    } cases[] = {
        {{"Any"}, false},
        {{"Numeric"}, false},
        {{"Date"}, false},
        {{"Popup Only"}, true},
        {{"Popup Only", "Something else"}, true}, // another value changes nothing
        {{"Popup Only", "Any"}, false},     // a later personality frees the field
        {{"Date", "Numeric"}, false},
    };
    for (const Case &c : cases) {
        LimitedField f;
        for (const QString &t : c.types)
            f.setFieldType(t);
        EXPECT_EQ(f.isReadOnly(), c.readOnly) << c.types.join(" then ").toStdString();
        EXPECT_EQ(f.fieldType(), c.types.last());
    }
}

TEST(LimitedField, PopupOnlyTakesItsTextFromTheMenu)
{
    struct Case {
        const char *name;
        QStringList values;
        uicommon::MenuChooser chooser;
        QString text;
    };
    const std::vector<Case> cases = {
        {"a value", {"Red", "-", "Blue & Green"}, uicommon::chooseText("Blue & Green"), "Blue & Green"},
        {"the separator", {"Red", "-", "Blue"}, uicommon::chooseRow(1), "before"},
        {"dismissed", {"Red", "Blue"}, uicommon::chooseRow(-1), "before"},
        {"no values", {}, uicommon::chooseRow(0), "before"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Field fld("Popup Only");
        fld.f.setText("before");
        fld.f.PopupValues = c.values;
        QStringList offered;
        uicommon::ScopedMenuChooser chooser([&](QMenu *m, const QPoint &p) {
            offered = uicommon::menuTexts(m);
            return c.chooser(m, p);
        });
        QTest::mouseClick(&fld.f, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(fld.f.text(), c.text);
        EXPECT_EQ(offered, c.values);
        EXPECT_TRUE(fld.clicks.isEmpty()) << "the click is handled by the field";
    }
}

TEST(LimitedField, OtherTypesPassClicksToTheOwner)
{
    for (const QString &type : {"Any", "Numeric", "Date", ""}) {
        Field fld(type);
        uicommon::ScopedMenuChooser chooser([](QMenu *, const QPoint &) -> QAction * {
            ADD_FAILURE() << "no menu for this type";
            return nullptr;
        });
        uitest::press(&fld.f, {7, 4});
        EXPECT_EQ(fld.clicks, QList<QPoint>({QPoint(7, 4)})) << type.toStdString();
    }
}

TEST(LimitedField, PasteKeepsOnlyWhatTheTypeAllows)
{
    struct Case {
        QString type, clip, text;
    } cases[] = {
        {"Numeric", "12a-3.5 kg", "123.5"},
        {"Any", "12a-3.5 kg", "12a-3.5 kg"},
        {"Popup Only", "Blue", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LimitedField::pasteFilter(c.type, c.clip), c.text) << c.type.toStdString();
        Field fld(c.type);
        QGuiApplication::clipboard()->setText(c.clip);
        QTest::keySequence(&fld.f, QKeySequence::Paste);
        EXPECT_EQ(fld.f.text(), c.text) << c.type.toStdString();
        EXPECT_TRUE(fld.keys.isEmpty()) << "a paste is not a typed key";
    }
}
