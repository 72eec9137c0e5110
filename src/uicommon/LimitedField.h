#pragma once
// A text field whose type decides what may be typed into it and what a click
// does: "Any" and "Date" let every key through, "Numeric" only digits, "."
// and the editing keys, "Popup Only" none; a "Popup Only" field takes its
// text from a pop-up menu of PopupValues when clicked.
#include <QLineEdit>
#include <QStringList>

class QMimeData;

class LimitedField : public QLineEdit {
    Q_OBJECT
public:
    explicit LimitedField(QWidget *parent = nullptr);

    // What a type does with a key (uicommon::keyString form): true when the
    // key goes on to the owner and the field, false when it is swallowed.
    static bool keyAllowed(const QString &fieldType, const QString &key);
    // The text a paste may insert into a field of the type: a "Numeric"
    // field keeps only digits and ".", a "Popup Only" field nothing.
    static QString pasteFilter(const QString &fieldType, const QString &text);

    QString fieldType() const { return mfieldType; }
    // "Any" and "Numeric" make the field editable, "Date" and "Popup Only"
    // read-only; another value is stored and changes nothing else.
    void setFieldType(const QString &type);

    QStringList PopupValues;

Q_SIGNALS:
    // A key the type lets through; set *handled to true to keep it out of
    // the field.
    void KeyDown(const QString &key, bool *handled);
    // A click on a field that is not "Popup Only"; set *handled to true to
    // keep it from the field.
    void MouseDown(int x, int y, bool *handled);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;

private:
    void pasteFiltered();
    // A numeric field refuses a dragged text it would have to change.
    bool refusesDropped(const QMimeData *data) const;
    QString mfieldType;
};
