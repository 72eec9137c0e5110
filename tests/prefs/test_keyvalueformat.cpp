// The "<!!!" key "!!!>" value format: how records are cut, and how values
// that hold the record marks are written so that they stay one record.
#include <gtest/gtest.h>

#include "prefs/prefsio.h"

using prefsio::escapeValue;
using prefsio::parseRecords;
using prefsio::record;
using prefsio::unescapeValue;

namespace {
using Records = QList<QPair<QString, QString>>;
}

TEST(KeyValueFormat, ReadingFollowsTheRecordRules)
{
    struct Case {
        const char *text;
        Records expected;
    };
    const Case cases[] = {
        {"", {}},
        {"<!!!a!!!>1<!!!b!!!>2", {{"a", "1"}, {"b", "2"}}},
        {"<!!!a!!!>1<!!!a!!!>2", {{"a", "1"}, {"a", "2"}}},
        // Text before the first record is a record of its own.
        {"lead!!!>x<!!!a!!!>1", {{"lead", "x"}, {"a", "1"}}},
        // A piece without "!!!>" is a key with an empty value.
        {"<!!!lonely<!!!a!!!>", {{"lonely", ""}, {"a", ""}}},
        // A second "!!!>" ends the value; the rest of the piece is lost.
        {"<!!!a!!!>one!!!>lost<!!!b!!!>2", {{"a", "one"}, {"b", "2"}}},
        // Line breaks between records belong to the value before them.
        {"<!!!a!!!>1\r\n<!!!b!!!>2\n", {{"a", "1\r\n"}, {"b", "2\n"}}},
        // Truncated in the middle of a key or of the marks.
        {"<!!!a!!!>1<!!!vatr", {{"a", "1"}, {"vatr", ""}}},
        {"<!!!a!!!>1<!!", {{"a", "1<!!"}}},
        {"<!!!a!!", {{"a!!", ""}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseRecords(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(KeyValueFormat, OrdinaryValuesAreWrittenUnchanged)
{
    const char *values[] = {"", "20", "Backups", "Your Have <ItemCount> Overdue Loan Item", "a<b>c", "Wow!!!",
                            "!!!", "<!!", "!!>", "<! !!>", "C:\\path\\n", "tab\there", "\xC2\xA3 5.00",
                            "line\rline\nline"};
    for (const char *v : values) {
        const QString s = QString::fromUtf8(v);
        EXPECT_EQ(escapeValue(s), s) << v;
        EXPECT_EQ(record(QStringLiteral("k"), s), QStringLiteral("<!!!k!!!>") + s);
    }
}

TEST(KeyValueFormat, ValuesWithMarksStayOneRecordAndReadBackTheSame)
{
    const QString esc(QChar(27));
    const QString values[] = {
        QStringLiteral("<!!!enablepass!!!>False"),
        QStringLiteral("<!!!"),
        QStringLiteral("!!!>"),
        QStringLiteral("<!!!>"),
        QStringLiteral("a!!!!>b<!!!!c"),
        QStringLiteral("!!!>!!!>"),
        esc,
        esc + esc,
        QStringLiteral("<") + esc + QStringLiteral("!!!"),
        QStringLiteral("!!!") + esc + QStringLiteral(">"),
        QStringLiteral("end!!!"),
        QStringLiteral("<"),
        QStringLiteral(">start"),
    };
    for (const QString &v : values) {
        const QString text = record(QStringLiteral("companyinfo(0)"), v) + record(QStringLiteral("enablepass"), QStringLiteral("True"));
        const Records back = parseRecords(text);
        ASSERT_EQ(back.size(), 2) << v.toStdString();
        EXPECT_EQ(back.at(0).first, QStringLiteral("companyinfo(0)"));
        EXPECT_EQ(back.at(0).second, v) << v.toStdString();
        EXPECT_EQ(back.at(1), (QPair<QString, QString>{"enablepass", "True"}));
        EXPECT_EQ(unescapeValue(escapeValue(v)), v);
    }
}

TEST(KeyValueFormat, KeysThatWouldMakeAMarkStayWhole)
{
    const char *keys[] = {"a<", "a<!", "a<!!", "k!", "!k", ">k", "<!!!x", "k!!", "k!!!", "!!!", "a!!!b"};
    for (const char *k : keys) {
        const QString key = QString::fromLatin1(k);
        const Records back = parseRecords(record(key, QStringLiteral("v")) + record(QStringLiteral("b"), QStringLiteral("2")));
        ASSERT_EQ(back.size(), 2) << k;
        EXPECT_EQ(back.at(0), (QPair<QString, QString>{key, "v"})) << k;
    }
    EXPECT_EQ(record(QStringLiteral("vatrate"), QStringLiteral("20")), QStringLiteral("<!!!vatrate!!!>20"));
}
