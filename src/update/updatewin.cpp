/*
 * Lays out the update window from a table of named controls, ties their events to handlers by name
 * and words the message from a CheckResult. The constructor builds the controls with provisional
 * texts, so fill() has to run before the window is shown. fill() stores the two addresses and uses
 * webAddress() to decide which buttons appear. A click passes the stored address to open(), which
 * tests it again before the desktop gets it.
 */
#include "update/updatewin.h"

#include <QDesktopServices>
#include <QLocale>
#include <QPainter>
#include <QUrl>

#include "state/runstate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/dialogsupport.h"
#include "uitable/kinds.h"
#include "uitable/layoutrecord.h"
#include "update/appcastupdater.h"

namespace update {

namespace {

using tablewin::control;
using tablewin::LayoutTable;

bool webAddress(const QString &address)
{
    const QUrl url(address);
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
           !url.host().isEmpty();
}

// The names given here are the keys for the accessors and, joined with an event name, for the
// handlers, so a rename has to be made in all three places. Label texts last only until fill().
// Coordinates assume the 638 by 234 window: the Download button ends at 526 + 92 = 618, level with
// the labels' right edge, 20 short of the border.
LayoutTable table()
{
    const int L = tablewin::LockLeft, T = tablewin::LockTop, R = tablewin::LockRight, B = tablewin::LockBottom;
    LayoutTable t;
    t << control(QStringLiteral("Canvas"), QStringLiteral("logoCanv")).at(20, 0, 150, 150).lock(L | T).on({QStringLiteral("Paint")})
      << control(QStringLiteral("Label"), QStringLiteral("titleLbl"))
             .at(198, 0, 420, 26)
             .lock(L | T | R)
             .set(QStringLiteral("TextFont"), QStringLiteral("System"))
             .set(QStringLiteral("TextSize"), 14)
             .set(QStringLiteral("Bold"), true)
             .set(QStringLiteral("Text"), QStringLiteral("TitleTxt"))
      << control(QStringLiteral("Label"), QStringLiteral("descLbl"))
             .at(198, 38, 420, 144)
             .lock(L | T | R | B)
             .set(QStringLiteral("TextFont"), QStringLiteral("System"))
             .set(QStringLiteral("Multiline"), true)
             .set(QStringLiteral("Text"), QStringLiteral("descLbl"))
      << control(QStringLiteral("ButtonBox"), QStringLiteral("rnBtn"))
             .at(198, 194, 164, 20)
             .lock(R | B)
             .hidden()
             .set(QStringLiteral("text"), QStringLiteral("View Release Notes"))
             .on({QStringLiteral("Action")})
      << control(QStringLiteral("ButtonBox"), QStringLiteral("cancelBtn"))
             .at(440, 194, 74, 20)
             .lock(R | B)
             .set(QStringLiteral("text"), QStringLiteral("Cancel"))
             .on({QStringLiteral("Action")})
      << control(QStringLiteral("ButtonBox"), QStringLiteral("dlBtn"))
             .at(526, 194, 92, 20)
             .lock(R | B)
             .set(QStringLiteral("text"), QStringLiteral("Download"))
             .set(QStringLiteral("isDefault"), true)
             .on({QStringLiteral("Action")});
    return t;
}

} // namespace

updateWin::updateWin(QWidget *parent) : QDialog(parent), TableWindow(QStringLiteral("updateWin"), QSize(638, 234))
{
    setObjectName(QStringLiteral("updateWin"));
    setWindowTitle(QString());
    // No close box and no other title-bar buttons; Cancel closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Has to agree with the size passed to TableWindow above and with the coordinates in table().
    setFixedSize(638, 234);
    setModal(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    build(table());

    // The key is the control's table name, an underscore and an event listed in its on(). The
    // edition flag is read at each paint, and the picture is scaled to the canvas's 150 by 150; a
    // picture that can't be loaded leaves the canvas unpainted.
    setHandler(QStringLiteral("logoCanv_Paint"), [](tablewin::ControlEvent &e) {
        const QPixmap logo =
            commondialogs::picture(init::tagora == 1 ? QStringLiteral("tgIconNew.png") : QStringLiteral("HX.png"));
        if (!logo.isNull() && e.g)
            e.g->drawPixmap(QRect(0, 0, 150, 150), logo);
    });
    // The address is read at the click, not when the handler is set, so the value fill() stores
    // later is the one used. The window closes even when open() turns the address down.
    setHandler(QStringLiteral("dlBtn_Action"), [this](tablewin::ControlEvent &) {
        open(downloadUrl);
        close();
    });
    setHandler(QStringLiteral("rnBtn_Action"), [this](tablewin::ControlEvent &) {
        open(releaseNotes);
        close();
    });
    setHandler(QStringLiteral("cancelBtn_Action"), [this](tablewin::ControlEvent &) { close(); });
}

kinds::Label *updateWin::titleLbl() const { return single<kinds::Label>(QStringLiteral("titleLbl")); }
kinds::Label *updateWin::descLbl() const { return single<kinds::Label>(QStringLiteral("descLbl")); }
ButtonBox *updateWin::rnBtn() const { return single<ButtonBox>(QStringLiteral("rnBtn")); }
ButtonBox *updateWin::dlBtn() const { return single<ButtonBox>(QStringLiteral("dlBtn")); }
ButtonBox *updateWin::cancelBtn() const { return single<ButtonBox>(QStringLiteral("cancelBtn")); }

// Counts a megabyte as 1,000,000 bytes. QString::number writes a point whatever the user's locale,
// which the prefix tests rely on. Rounding comes before the zero is cut: 999,999 gives "1.0" and
// stays whole, 40,000 gives "0.0" and then ".0", and -460,000 gives "-0.5" and then "-.5".
QString updateWin::megabytes(qint64 bytes)
{
    QString s = QString::number(double(bytes) / 1000000.0, 'f', 1);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

void updateWin::fill(const CheckResult &r, const QString &appVersion, const QString &appName)
{
    downloadUrl = r.downloadURL;
    dlBtn()->setVisible(webAddress(downloadUrl));
    // The table creates this button hidden, so in a new window an update without release notes
    // needs no further step here.
    if (!r.releaseNotesURL.isEmpty()) {
        releaseNotes = r.releaseNotesURL;
        rnBtn()->setVisible(webAddress(releaseNotes));
    }
    titleLbl()->setText(QStringLiteral("There is a free update of ") + appName + QStringLiteral(" available."));
    // The release time is converted to local time before its day is taken: 23:30 UTC on the 4th is
    // shown as the 5th at UTC+2.
    QString first = QStringLiteral("You are using version ") + appVersion +
                    QStringLiteral(", the most recent available version is ") + r.version;
    // An item without a date leaves the release date out.
    if (r.releaseDate.isValid())
        first += QStringLiteral(", released on ") +
                 QLocale::system().toString(r.releaseDate.toLocalTime().date(), QLocale::ShortFormat);
    // Added after the optional date clause, so the sentence ends properly with or without it.
    first += QLatin1Char('.');
    const QString second = QStringLiteral("You can now download ") + r.title + QStringLiteral(", which is about ") +
                           megabytes(r.sizeInBytes) + QStringLiteral(" MB in size.");
    const QString third = QStringLiteral("You need to install it yourself once it has been downloaded.");
    const QString gap = QStringLiteral("\r\r");
    descLbl()->setText(first + gap + second + gap + third);
}

// Tests the address itself because both address fields are public and can be set without fill().
// The name hides QDialog::open(), so calling open() without an argument on an updateWin doesn't
// compile.
void updateWin::open(const QString &address)
{
    if (webAddress(address))
        QDesktopServices::openUrl(QUrl(address));
}

} // namespace update
