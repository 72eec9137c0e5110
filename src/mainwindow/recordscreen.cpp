// The window's side of datastore::RecordScreen: which control shows what the
// record procedures fill and read. Box n of the item page is Itemfield(n),
// of the user page Userfield(n), of the location page Userfield(75 + n).
#include "state/dictionary.h"
#include "state/runstate.h"
#include "mainwindow/mainwindow.h"

#include "records/lookuputil.h"
#include "uicommon/Canvas.h"
#include "uicommon/LimitedField.h"
#include "uitable/kinds.h"

#include <QLineEdit>

namespace mainwin {

namespace {

QLineEdit *box(int kind, int n)
{
    main &w = instance();
    if (kind == 0)
        return w.Itemfield(n);
    return w.Userfield(kind == 2 ? 75 + n : n);
}

// The boxes a page's emptying clears: the item page keeps 15 (re-order
// level) and 35 (location), the user page 25 (user type) and 26
// (discount).
const QList<int> &clearedBoxes(int kind)
{
    static const QList<int> items{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                  16, 19, 20, 21, 22, 23, 24, 25, 29, 36, 31, 32, 33, 34};
    static const QList<int> users = [] {
        QList<int> l;
        for (int i = 0; i <= 24; ++i)
            l << i;
        return l;
    }();
    static const QList<int> locations = [] {
        QList<int> l;
        for (int i = 0; i <= 17; ++i)
            l << i;
        return l;
    }();
    return kind == 0 ? items : kind == 1 ? users : locations;
}

// The limit a box's table gave it, kept on the box once a column's width
// has changed it (0: none).
const char *const kDesignLimit = "hxDesignLimit";

// At most n characters typed into the box (0: no limit).
void setLimit(QLineEdit *b, int n)
{
    if (auto *field = qobject_cast<kinds::TextField *>(b))
        field->setLimitText(n);
    else
        b->setMaxLength(n > 0 ? n : 32767);
}

class WindowRecordScreen : public datastore::RecordScreen {
public:
    std::optional<QString> fieldText(int kind, int n) override
    {
        if (const QLineEdit *b = box(kind, n))
            return b->text();
        return std::nullopt;
    }

    void setFieldText(int kind, int n, const QString &text, bool announce) override
    {
        QLineEdit *b = box(kind, n);
        if (!b)
            return;
        // A stored text is never cut, neither by a column's width (a source
        // that stores more than it declares) nor by the box's own limit (a
        // long text imported): the box takes it whole, so that an edit of
        // another box stores it back as it was, and the next record shown
        // is held to the limits again (limitField).
        if (text.size() > b->maxLength()) {
            if (!b->property(kDesignLimit).isValid())
                b->setProperty(kDesignLimit, b->maxLength() >= 32767 ? 0 : b->maxLength());
            setLimit(b, int(text.size()));
        }
        if (announce && b->text() == text)
            Q_EMIT b->textChanged(text);
        else
            b->setText(text);
        // A box shows the part of its text around its caret, which a text
        // put in leaves at the end: a stored text longer than the box is
        // shown from its beginning, as it is read. The box being typed in
        // keeps its caret.
        if (!b->hasFocus())
            b->setCursorPosition(0);
    }

    void limitField(int kind, int n, int width) override
    {
        QLineEdit *b = box(kind, n);
        if (!b)
            return;
        // The limit the page's table gave the box, kept the first time it is
        // changed: a column wider than it, or no width known, gives it back.
        QVariant design = b->property(kDesignLimit);
        if (!design.isValid()) {
            design = b->maxLength() >= 32767 ? 0 : b->maxLength();
            b->setProperty(kDesignLimit, design);
        }
        int limit = design.toInt();
        if (width > 0 && (limit == 0 || width < limit))
            limit = width;
        setLimit(b, limit);
    }

    void focusField(int kind, int n, bool selectAll) override
    {
        QLineEdit *b = box(kind, n);
        if (!b)
            return;
        b->setFocus();
        if (selectAll)
            b->selectAll();
    }

    void setPageLine(int n, const QString &text) override
    {
        if (kinds::Label *l = instance().ScreenText(n))
            l->setText(text);
    }

    void pictureChanged(int kind) override
    {
        main &w = instance();
        Canvas *well = kind == 0 ? w.Canvas8() : kind == 1 ? w.Canvas11() : w.Canvas12();
        if (well)
            well->update();
    }

    // Emptying a box runs its change handler, which rebuilds the page's
    // status lines from the fields; the lines are emptied after the boxes so
    // the page ends with none.
    void clearDetailsPage(int kind, bool keepFields) override
    {
        main &w = instance();
        if (!keepFields) {
            for (int n : clearedBoxes(kind)) {
                box(kind, n)->setText(QString());
                lookuputil::yield();
            }
        } else if (kind == 1) {
            // A copy of a user takes the user's fields but not the money
            // held: a balance is made only by the deposit movements, each
            // one recorded, and a copied one would be money nobody paid in.
            box(kind, 24)->setText(QString());
        } else if (kind == 0) {
            // A copy of an item is a new item, never booked: the loan of the
            // one copied (due back, booked on, the holder) is that item's
            // alone. Kept, the copy would be stored as loaned to the holder,
            // due back on the original's date, with no loan behind it.
            for (int n : {9, 10, 11, 12})
                box(kind, n)->setText(QString());
        }
        if (kind == 0) {
            w.ListBox2()->DeleteAllRows();
            w.superuser()->setText(QString());
            w.datesearchend()->setText(QString());
            w.datesearchstart()->setText(QString());
            // The location line (10) stays, as the location box does.
            for (int i : {9, 8, 5, 6, 7})
                w.copycat(i)->setText(QString());
        } else if (kind == 1) {
            w.ListBox4()->DeleteAllRows();
            w.copycat9()->setText(QString());
        } else {
            w.ListBox3()->DeleteAllRows();
        }
    }

    kinds::Listbox *detailsList(int kind) override
    {
        main &w = instance();
        return kind == 0 ? w.ListBox2() : kind == 1 ? w.ListBox4() : w.ListBox3();
    }

    bool editingCaptions(int page) override
    {
        main &w = instance();
        QWidget *banner = page == 4   ? static_cast<QWidget *>(w.itemlabels())
                          : page == 5 ? static_cast<QWidget *>(w.userlabels())
                          : page == 7 ? static_cast<QWidget *>(w.locationlabels())
                                      : nullptr;
        return banner && !banner->isHidden();
    }

    int shownPage() override
    {
        kinds::PagePanel *panel = instance().TabPanel1();
        return panel ? panel->value() : -1;
    }

    void showPage(int page) override { instance().TabPanel1()->setValue(page); }

    void repaint() override { instance().QWidget::update(); }

    QWidget *parentWindow() override { return exists() ? &instance() : nullptr; }

    QString findText() override { return instance().Search()->text(); }

    void clearFindText() override { instance().Search()->setText(QString()); }

    void showFound(const QString &title) override
    {
        main &w = instance();
        w.Toplabel()->setText(QString());
        w.repTitleLbl()->setText(title);
        w.TabPanel1()->setValue(3);
        w.ListBox1()->setFocus();
        w.Search()->setText(QString());
    }

    kinds::Listbox *recordList() override { return instance().ListBox1(); }
    listrun::RecordListPage *recordListPage() override { return instance().recordListPage; }
    datastore::ItemDetailPanels *itemDetailPanels() override { return instance().itemDetailPanels; }

    void finishTyping() override
    {
        if (exists() && instance().finishTyping)
            instance().finishTyping();
    }

    bool refusesTyped(int page) override
    {
        return exists() && instance().refusesTyped && instance().refusesTyped(page);
    }

    void setCountLine(const QString &text) override { instance().countfiel()->setText(text); }

    void setRecordCount(int n) override { instance().ScrollBar4()->setMaximum(n); }

    kinds::SMTPSocket *mailSocket() override { return exists() ? instance().TCPSocket2() : nullptr; }
    kinds::HTTPSocket *httpSocket() override { return exists() ? instance().TCPSocket1() : nullptr; }
};

} // namespace

datastore::RecordScreen &recordScreen()
{
    static WindowRecordScreen screen;
    return screen;
}

} // namespace mainwin
