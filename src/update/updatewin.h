#pragma once
// updateWin: the small modal window that tells the user of a newer release
// (the heading, the running and offered versions, the release date and the
// download size) with buttons that open the download or the release notes
// in the web browser. Built from its table; the program itself downloads
// nothing. Only http and https addresses are opened: a button whose address
// is anything else stays hidden.
#include <QDialog>
#include <QString>

#include "uitable/tablewindow.h"

class ButtonBox;
namespace kinds {
class Label;
}

namespace update {

struct CheckResult;

class updateWin : public QDialog, public tablewin::TableWindow {
    Q_OBJECT
public:
    explicit updateWin(QWidget *parent = nullptr);

    QWidget *content() const override { return const_cast<updateWin *>(this); }
    QObject *windowObject() override { return this; }

    // Fills the window for an offered update.
    void fill(const CheckResult &result, const QString &appVersion, const QString &appName);
    // The size text: bytes in MB with one decimal, no leading zero (2,460,000
    // gives "2.5", 460,000 ".5").
    static QString megabytes(qint64 bytes);

    QString downloadUrl, releaseNotes;

    kinds::Label *titleLbl() const;
    kinds::Label *descLbl() const;
    ButtonBox *rnBtn() const;
    ButtonBox *dlBtn() const;
    ButtonBox *cancelBtn() const;

private:
    void open(const QString &address);
};

} // namespace update
