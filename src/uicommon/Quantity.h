#pragma once
// The label count window: asks one number before a label print.
//
// Batch mode (the record picker's batch button, shared instance): OK adds
// "record id,count" and a carriage return to the picker's batch for each
// record selected in the picker's list, in list order. Serial mode (a new
// window per print of a serial-number layout, no Cancel): OK hands the
// number to the print that opened the window, which builds its job with it.
//
// The number must be a whole number of at least 1: anything else (empty,
// "0", letters, fractions) is refused with a message and the window stays
// open for a correction, because the print run counts serial labels down to
// 0 and prints each record's count as given.
#include "uicommon/dialogsupport.h"

#include <functional>

class ButtonBox;
class QLabel;
class QLineEdit;

// The record picker's list as the label count window reads it: data rows,
// which of them are selected, and column 0 (the record id) of each.
class QuantityPicker {
public:
    virtual ~QuantityPicker() = default;
    // The selected data row, -1 when none.
    virtual int ListIndexDOD() const = 0;
    virtual int ListCountDOD() const = 0;
    // Scrolls so that a data row is on screen (and can be read).
    virtual void ScrollPositionDataRow(int row) = 0;
    virtual bool Selected(int row) const = 0;
    // The selected data rows in ascending order, read from the list's own
    // selection: no row has to be on screen.
    virtual QList<int> SelectedDataRows() const = 0;
    virtual QString Cell(int row, int column) const = 0;
};

// instance(): the batch-mode window, the open one or a fresh one.
class Quantity : public commondialogs::SingleWindow<Quantity> {
    Q_OBJECT
    friend class commondialogs::SingleWindow<Quantity>;

public:
    // The batch-mode window as the record picker's batch button opens it:
    // OK reads the picker's selected rows and hands their lines ("id,count"
    // and CR each) to addToBatch, which adds them to the batch the layout
    // page's next print takes.
    static Quantity *forBatch(QuantityPicker &picker, std::function<void(const QString &lines)> addToBatch);
    // A serial-mode window of its own (question for serial labels, no
    // Cancel, doingSerials set); the caller shows it. OK emits counted()
    // with the number of labels.
    static Quantity *newSerialWindow();
    // The same with a receiver of counted() connected for the window's life.
    template <class Receiver>
    static Quantity *newSerialWindow(Receiver counted)
    {
        Quantity *w = newSerialWindow();
        connect(w, &Quantity::counted, w, std::move(counted));
        return w;
    }

    bool doingSerials = false;

    QLabel *StaticText1() const { return m_question; }
    QLineEdit *TextField1() const { return m_number; }
    ButtonBox *BevelButton1() const { return m_ok; }
    ButtonBox *BevelButton2() const { return m_cancel; }

    // OK; false when the number was refused (the window stays open).
    bool BevelButton1_Action();

    // The count the field holds: a whole number from 1 up, or 0 when the
    // text is not one.
    static int countOf(const QString &text);

Q_SIGNALS:
    // Serial mode: OK took this number of labels.
    void counted(int labels);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeRequested() override;

private:
    explicit Quantity(QWidget *parent = nullptr);

    // Batch mode: the picker whose selection is counted, and where its lines go.
    QuantityPicker *m_picker = nullptr;
    std::function<void(const QString &lines)> m_addToBatch;
    QLabel *m_question = nullptr;
    QLineEdit *m_number = nullptr;
    ButtonBox *m_ok = nullptr;
    ButtonBox *m_cancel = nullptr;
};
