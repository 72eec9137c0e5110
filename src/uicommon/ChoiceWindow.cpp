#include "uicommon/ChoiceWindow.h"
#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>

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

void ChoiceWindow::populatelist()
{
    if (listchoice <= 0)
        return;
    QFile f(listFile());
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(f.readAll());
    // The text area keeps lines, not line-end characters; remember the
    // file's own so that a save writes them back the same way.
    if (text.contains(QLatin1String("\r\n")))
        m_lineEnd = QStringLiteral("\r\n");
    else if (text.contains(QLatin1Char('\r')))
        m_lineEnd = QStringLiteral("\r");
    else
        m_lineEnd = QStringLiteral("\n");
    m_text->setPlainText(commondialogs::linesForDisplay(text));
}

void ChoiceWindow::openList(int list, const QString &folder, const QPoint &topLeft, QWidget *mainWindow)
{
    listchoice = list;
    m_folder = folder;
    populatelist();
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
