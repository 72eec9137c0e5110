#pragma once
// The program's modal file and folder choosers answered as a user answers
// them, for as long as the object lives: the path put into the chooser's
// name field, then Return. The titles of the choosers answered are kept.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace testutil {

class ChooserAnswers {
public:
    explicit ChooserAnswers(const QString &path)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, path] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            titles << d->windowTitle();
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // The path put whole into the name field (typed key by key,
            // the field's completion list takes the keys under load).
            if (name)
                name->setText(path);
            QTest::keyClick(name ? static_cast<QWidget *>(name) : d, Qt::Key_Return);
        });
        m_timer.start(50);
    }
    QStringList titles;

private:
    QTimer m_timer;
};

} // namespace testutil
