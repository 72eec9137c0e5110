// The organisation logo well: where a logo is drawn, what a click chooses,
// what "Remove" empties, and the files it refuses.
#include <gtest/gtest.h>

#include "state/dictionary.h"
#include "state/runstate.h"
#include "settings/settingswindow.h"
#include "support/testutil.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>

using settingsui::settings;

namespace {

// The CRC-32 that PNG chunks end with, worked bit by bit with no table. Starting from all ones and
// inverting at the end are part of the definition; without either, a reader checking the sum would
// refuse the chunk.
quint32 crc32(const QByteArray &data)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : data) {
        c ^= quint8(ch);
        // The mask 0u - (c & 1u) is all ones when the bit about to be shifted out is 1 and zero
        // otherwise, so the polynomial is mixed in only for a 1 bit.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// Builds one PNG chunk: big-endian length, type, body, CRC. The length counts the body alone, so
// IEND with no body has length 0, while the CRC covers type and body.
QByteArray chunk(const char *type, const QByteArray &body)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(body.size()), out.data());
    const QByteArray typed = QByteArray(type) + body;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(typed), crc.data());
    return out + typed + crc;
}

// A PNG that claims 20000 x 20000 pixels (its data ends at once).
QByteArray hugePng()
{
    QByteArray ihdr(13, '\0');
    // Width fills bytes 0 to 3 and height bytes 4 to 7, both big-endian. Bytes 10 to 12 stay zero
    // from the constructor.
    qToBigEndian(quint32(20000), ihdr.data());
    qToBigEndian(quint32(20000), ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 0; // grey
    // qCompress puts a four-byte size before the zlib stream; mid(4) drops it, as IDAT holds the
    // bare stream. The 20001 zeros make one row: a filter byte and 20000 grey pixels.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", qCompress(QByteArray(20001, '\0')).mid(4)) +
           chunk("IEND", {});
}

// Answers with whatever path holds at the moment of the click, so a test sets path first and
// clicks afterwards.
class Chooser : public settingsui::FileChooser {
public:
    QString path;
    QString openFile(QWidget *) override { return path; }
};

class LogoWell : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        init::firsttime = 0;
        init::userlevel = 0;
        settingsui::setFileChooser(&chooser);
    }
    void TearDown() override
    {
        // The chooser is a member of the fixture and dies with it, so the global pointer must be
        // cleared here.
        settingsui::setFileChooser(nullptr);
        if (settings::isOpen())
            delete settings::instance();
        init::prefsdictionary = Dictionary();
    }
    // An image made by ImageMagick.
    QString magick(const QString &name, const QStringList &args)
    {
        const QString path = dir.filePath(name);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. The output path goes last, and its extension picks the format.
        EXPECT_EQ(testutil::run(QStringLiteral("convert"), args + QStringList{path}), 0) << name.toStdString();
        return path;
    }
    settings *openOrganisation()
    {
        settings *w = settings::showStep(4, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
        EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(QLatin1Char('\n')).toStdString();
        return w;
    }
    static QWidget *well(settings *w) { return qobject_cast<QWidget *>(w->control(QStringLiteral("Canvas1"))); }
    // Field 20 shows the logo's path; its stored counterpart is the preference "companyinfo(20)".
    static QString path(settings *w) { return w->member<kinds::TextField>(QStringLiteral("CompanyInfo"), 20)->text(); }
    static void click(QWidget *c)
    {
        QTest::mousePress(c, Qt::LeftButton);
        QTest::mouseRelease(c, Qt::LeftButton);
    }
    QTemporaryDir dir;
    Chooser chooser;
    ui::ScopedRecordingUi rec;
};

TEST_F(LogoWell, PlacesInTheWell)
{
    // Small pictures keep their size and are centred: (235 - 135) / 2 = 50. Larger ones shrink in
    // proportion: 470 x 218 halves to 235 x 109, with top (221 - 109) / 2 = 56. Fractions are cut
    // off: 100 x 900 gives a width of 24.6, taken as 24, and a left edge of 105.5, taken as 105.
    const struct {
        QSize picture;
        QRect place;
    } cases[] = {
        {{135, 121}, {50, 50, 135, 121}},
        {{470, 218}, {0, 56, 235, 109}},
        {{235, 221}, {0, 0, 235, 221}},
        {{100, 900}, {105, 0, 24, 221}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(settingsui::fittedRect(c.picture, {235, 221}), c.place) << c.picture.width();
}

TEST_F(LogoWell, AChosenLogoIsDrawnAndRemoveEmptiesTheWell)
{
    settings *w = openOrganisation();
    ASSERT_NE(well(w), nullptr);
    EXPECT_EQ(well(w)->size(), QSize(235, 221));
    chooser.path = magick(QStringLiteral("logo.png"), {"-size", "135x121", "xc:#ff0000"});
    click(well(w));
    EXPECT_EQ(path(w), chooser.path);
    EXPECT_EQ(w->logopicture.size(), QSize(135, 121));
    const QImage shown = well(w)->grab().toImage();
    // The logo covers x 50 to 184 and y 50 to 170, so these points lie just inside two opposite
    // corners and 48, 48 just outside.
    EXPECT_EQ(shown.pixelColor(52, 52), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(48, 48), QColor(Qt::white));
    EXPECT_EQ(shown.pixelColor(183, 169), QColor(255, 0, 0));

    // Gives the preferences a stored path, so that the last check can show Remove left it alone;
    // the fallback "?" would appear if the key had gone.
    init::prefsdictionary.setValue(QStringLiteral("companyinfo(20)"), chooser.path);
    click(w->Box2(11));
    EXPECT_TRUE(w->logopicture.isNull());
    EXPECT_EQ(path(w), QString());
    // The stored path waits for OK.
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("companyinfo(20)"), QStringLiteral("?")).toString(),
              chooser.path);
}

TEST_F(LogoWell, WhatIsNoPictureChangesNothing)
{
    settings *w = openOrganisation();
    const QString good = magick(QStringLiteral("good.png"), {"-size", "40x30", "xc:blue"});
    chooser.path = good;
    click(well(w));
    ASSERT_EQ(path(w), good);

    const QString jpeg = magick(QStringLiteral("whole.jpg"), {"-size", "300x200", "plasma:"});
    const QByteArray bytes = testutil::readFile(jpeg);
    // The first half still has a JPEG's header, so the file looks like a picture until its data
    // break off.
    const QString truncated = dir.filePath(QStringLiteral("cut.jpg"));
    testutil::writeFile(truncated, bytes.left(bytes.size() / 2));
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    testutil::writeFile(text, "these are notes, not a picture");
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    testutil::writeFile(huge, hugePng());
    for (const QString &bad : {text, dir.path(), truncated, huge}) {
        SCOPED_TRACE(bad.toStdString());
        rec.ui.clear();
        chooser.path = bad;
        QElapsedTimer t;
        t.start();
        click(well(w));
        // Decoded at four bytes a pixel, the huge picture would take 1.6 GB; the time limit
        // expects it to be refused without that work.
        EXPECT_LT(t.elapsed(), 3000);
        EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("This format is not supported")});
        EXPECT_EQ(path(w), good);
        EXPECT_EQ(w->logopicture.size(), QSize(40, 30));
    }
    // Read-only users cannot change it.
    init::userlevel = 5;
    // A valid picture, so only the user level can stop it. The level rose after the window opened,
    // so it has to be looked at on the click.
    chooser.path = magick(QStringLiteral("other.png"), {"-size", "20x20", "xc:green"});
    click(well(w));
    EXPECT_EQ(path(w), good);
}

// A photo from a camera is stored on its side with a tag saying how it is
// to be turned; the labels print it turned. Chosen with a click, the well
// shows it upright as the labels print it: taller than wide, its red corner
// at the top right.
TEST_F(LogoWell, APhotoTaggedToBeTurnedIsShownUpright)
{
    // 300 x 150 as stored, red over the top left quarter, an Exif block with
    // the orientation 6 (a quarter turn clockwise) after the start marker.
    const QString photo = magick(QStringLiteral("sideways.jpg"), {"-size", "300x150", "xc:white", "-fill", "red", "-draw",
                                                                  "rectangle 0,0 149,74", "-strip"});
    {
        QFile f(photo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray jpeg = f.readAll();
        f.close();
        // The explicit length 6 keeps the two zero bytes, which a plain C string would lose.
        const QByteArray app1 =
            QByteArray("Exif\0\0", 6) + QByteArray::fromHex("4d4d002a000000080001011200030000000100060000" "00000000");
        QByteArray segment = QByteArray::fromHex("ffe1");
        // The segment length is big-endian and counts its own two bytes but not the marker: 32
        // bytes of content give 34, written as 00 22.
        segment.append(char((app1.size() + 2) >> 8)).append(char((app1.size() + 2) & 0xff)).append(app1);
        // Offset 2 is just behind the two-byte start marker.
        jpeg.insert(2, segment);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file closes at the end of this block, so the bytes are written out before the window
        // reads them.
        f.write(jpeg);
    }
    settings *w = openOrganisation();
    ASSERT_NE(well(w), nullptr);
    chooser.path = photo;
    click(well(w));
    EXPECT_EQ(path(w), photo);
    ASSERT_EQ(w->logopicture.size(), QSize(150, 300));
    // Drawn in the 235 x 221 well: 110 x 221 in its middle.
    const QImage shown = well(w)->grab().toImage();
    // Drawn from x 62 to 171, the turned picture has its red quarter at about x 117 to 171, y 0 to
    // 110. This point is inside it and 80, 40 is in the white half. The colours are compared with
    // limits because JPEG and scaling shift them slightly.
    const QColor corner = shown.pixelColor(150, 40);
    EXPECT_TRUE(corner.red() > 200 && corner.green() < 80) << corner.name().toStdString();
    const QColor left = shown.pixelColor(80, 40);
    EXPECT_GT(std::min({left.red(), left.green(), left.blue()}), 220) << left.name().toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

} // namespace
