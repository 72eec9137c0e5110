#include "uicommon/ChoiceWindow.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStringDecoder>

#include "uicommon/ButtonBox.h"
#include "uicommon/commondialogs.h"
#include "uicommon/uicommon.h"
#include "ui/uiservice.h"

ChoiceWindow::ChoiceWindow(QWidget *parent) : SingleWindow(parent, {.name = "ChoiceWindow", .size = {304, 251}})
{
    m_text = commondialogs::place<QPlainTextEdit>(this, "EditField1", QRect(20, 16, 260, 180));
    m_text->setFont(uicommon::font(QStringLiteral("System"), 12));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    m_save = addButton("PushButton1", QStringLiteral("Save"), QRect(213, 207, 69, 20));
    m_cancel = addButton("PushButton2", QStringLiteral("Cancel"), QRect(132, 207, 69, 20));
    connect(m_save, &ButtonBox::Action, this, [this] { PushButton1_Action(); });
    connect(m_cancel, &ButtonBox::Action, this, &ChoiceWindow::PushButton2_Action);
}

QString ChoiceWindow::listFile() const
{
    // The list's file whatever the letter case of its name (the arrows and
    // the boxes find it so): edited under the name it has, never shadowed
    // by a second file of the exact name.
    const QString name = QStringLiteral("datalist") + QString::number(listchoice);
    const QDir dir(m_folder);
    if (!m_folder.isEmpty() && !QFileInfo::exists(dir.filePath(name)))
        for (const QString &e : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (e.compare(name, Qt::CaseInsensitive) == 0)
                return dir.filePath(e);
    return dir.filePath(name);
}

bool ChoiceWindow::populatelist()
{
    if (listchoice <= 0)
        return true;
    const QString path = listFile();
    const QFileInfo info(path);
    if (!info.exists()) {
        // A list not made yet: the editor starts it empty.
        m_lineEnd = QStringLiteral("\n");
        m_text->clear();
        return true;
    }
    // A list is a short text. One that cannot be read whole as text is
    // not edited: its Save would put the editor's text in place of what
    // the file holds.
    constexpr qint64 kMostBytes = 1 << 20;
    QFile f(path);
    QString problem;
    QString text;
    if (!info.isFile()) {
        problem = QStringLiteral("a folder of that name is in its place");
    } else if (info.size() > kMostBytes) {
        problem = QStringLiteral("it is larger than the %1 MB a list may hold").arg(kMostBytes >> 20);
    } else if (!f.open(QIODevice::ReadOnly)) {
        problem = f.errorString();
    } else {
        const QByteArray bytes = f.readAll();
        // The opener's reading takes a list in an older 8-bit encoding as
        // the arrows offer it; Save then writes it back as UTF-8, accents
        // kept. Without one, bytes that are not UTF-8 would be replaced.
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = m_reading ? m_reading(bytes) : utf8.decode(bytes);
        if (f.error() != QFileDevice::NoError)
            problem = f.errorString();
        else if (bytes.contains('\0') || utf8.hasError())
            problem = QStringLiteral("it is not a text file");
    }
    if (!problem.isEmpty()) {
        ui::msgbox(QStringLiteral("The list \"%1\" could not be read (%2), so it cannot be edited here. Make it a "
                                  "plain text file with one value a line.")
                       .arg(QDir::toNativeSeparators(path), problem));
        return false;
    }
    // The text area keeps lines, not line-end characters; remember the
    // file's own so that a save writes them back the same way.
    if (text.contains(QLatin1String("\r\n")))
        m_lineEnd = QStringLiteral("\r\n");
    else if (text.contains(QLatin1Char('\r')))
        m_lineEnd = QStringLiteral("\r");
    else
        m_lineEnd = QStringLiteral("\n");
    m_text->setPlainText(commondialogs::linesForDisplay(text));
    return true;
}

void ChoiceWindow::openList(int list, const QString &folder, const QPoint &topLeft, QWidget *mainWindow,
                            ListReading reading)
{
    // Refused, the editor stays as it was: open on the list it had, with
    // what was typed there, or closed.
    const int before = listchoice;
    const QString beforeFolder = m_folder;
    const ListReading beforeReading = m_reading;
    listchoice = list;
    m_folder = folder;
    m_reading = reading;
    if (!populatelist()) {
        listchoice = before;
        m_folder = beforeFolder;
        m_reading = beforeReading;
        return;
    }
    showWithin(mainWindow);
    move(topLeft);
}

bool ChoiceWindow::PushButton1_Action()
{
    if (listchoice <= 0) {
        closeWindow();
        return true;
    }
    const QString path = listFile();
    const QString name = QFileInfo(path).fileName();
    QString text = uicommon::typedText(m_text->document());
    if (m_lineEnd != QLatin1String("\n"))
        text.replace(QLatin1Char('\n'), m_lineEnd);
    const bool blank = text.trimmed().isEmpty();

    if (blank) {
        QFile f(path);
        if (f.exists() && !f.remove()) {
            ui::msgbox(QStringLiteral("Could not delete the list \"%1\": %2").arg(name, f.errorString()));
            return false;
        }
    } else {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) {
            ui::msgbox(QStringLiteral("Could not save the list \"%1\": the folder %2 cannot be created")
                           .arg(name, QDir::toNativeSeparators(folder)));
            return false;
        }
        QSaveFile f(path);
        const QByteArray bytes = text.toUtf8();
        // The explicit flush matters: a write that fails while the file is
        // being closed (a full disk) would otherwise still be committed,
        // short, over the old list.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush()
            || f.error() != QFileDevice::NoError || !platform::commitWhole(f)) {
            const QString why = platform::failureText(f);
            f.cancelWriting();
            ui::msgbox(QStringLiteral("Could not save the list \"%1\": %2").arg(name, why));
            return false;
        }
    }
    const int list = listchoice;
    closeWindow();
    Q_EMIT saved(list);
    return true;
}

void ChoiceWindow::PushButton2_Action() { closeWindow(); }
