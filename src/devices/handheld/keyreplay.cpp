#include "devices/handheld/keyreplay.h"
#include "state/yield.h"

#include "layout/datatext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace handheld {

namespace {

const std::array<int, 256> &table()
{
    static const std::array<int, 256> keys = [] {
        std::array<int, 256> k{};
        // Qt's keys for the printable ASCII characters are their own codes,
        // letters in their upper-case form.
        for (int c = 32; c <= 126; ++c)
            k[c] = (c >= 'a' && c <= 'z') ? Qt::Key_A + (c - 'a') : c;
        k[1] = Qt::Key_Home;
        k[3] = Qt::Key_Enter;
        k[4] = Qt::Key_End;
        k[5] = Qt::Key_Help;
        k[8] = Qt::Key_Backspace;
        k[9] = Qt::Key_Tab;
        k[11] = Qt::Key_PageUp;
        k[12] = Qt::Key_PageDown;
        k[13] = Qt::Key_Return;
        k[16] = Qt::Key_F1;
        k[27] = Qt::Key_Escape;
        k[28] = Qt::Key_Left;
        k[29] = Qt::Key_Right;
        k[30] = Qt::Key_Up;
        k[31] = Qt::Key_Down;
        k[127] = Qt::Key_Delete;
        return k;
    }();
    return keys;
}

// The characters a US keyboard types with Shift held.
bool shifted(QChar c)
{
    static const QString withShift = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || withShift.contains(c);
}

void post(QWidget *target, int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    // The press may have moved the focus (a Return that books and clears):
    // the release goes where the press went, as a keyboard's would.
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

const std::array<int, 256> &keycodes2() { return table(); }


void sendkeys(const QString &text)
{
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (code == 13) {
            yielding::yield();
            post(QApplication::focusWidget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        } else if (code == 9) {
            post(QApplication::focusWidget(), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        } else if (code >= 32 && code <= 126) {
            post(QApplication::focusWidget(), table()[code], shifted(c) ? Qt::ShiftModifier : Qt::NoModifier,
                 QString(c));
        }
        // A steady pace the receiving field keeps up with.
        parselabels::Delay(1);
        yielding::yield();
    }
    yielding::yield();
}

QString replayWords(QString text)
{
    text.replace(QStringLiteral("Flic"), QStringLiteral("Pellory"), Qt::CaseInsensitive);
    text.replace(QStringLiteral("Microvision"), QStringLiteral("Korvane"), Qt::CaseInsensitive);
    return text;
}

} // namespace handheld
