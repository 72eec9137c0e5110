#pragma once
// A text field whose type decides what may be typed into it and what a click
// does: "Any" and "Date" let every key through, "Numeric" only digits, "."
// (and "," where the user's numbers have a decimal comma) and the editing keys, "Popup Only" only the keys that move on (Return,
// Enter, Tab); a "Popup Only" field takes its text from a pop-up menu of
// PopupValues when clicked, or on Space or Down, and shows a list button; a
// "Date" field takes a typed date and shows a calendar button.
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
    // field keeps only digits and "." (and a decimal comma, as typed), a
    // "Popup Only" field nothing.
    static QString pasteFilter(const QString &fieldType, const QString &text);

    QString fieldType() const { return mfieldType; }
    // "Any", "Numeric" and "Date" make the field editable, "Popup Only"
    // read-only; another value is stored and changes nothing else.
    void setFieldType(const QString &type);
    // Pastes what the clipboard holds that the type lets in: the paste of
    // the keys, the box's own menu and the Edit menu.
    void pasteFiltered();

    QStringList PopupValues;

Q_SIGNALS:
    // A key the type lets through; set *handled to true to keep it out of
    // the field.
    void KeyDown(const QString &key, bool *handled);
    // A click on a field that is not "Popup Only"; set *handled to true to
    // keep it from the field.
    void MouseDown(int x, int y, bool *handled);
    // A value chosen from the list or the calendar became the field's text.
    void Picked(const QString &value);
    // The list or the calendar is about to open; set *refused to true to
    // keep it shut (an owner whose fields take no edits just now).
    void PickAsked(bool *refused);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;

private:
    // The list button of a "Popup Only" field, the calendar button of a
    // "Date" field, none for the other types.
    void showTypeButton();
    void pickFromList(const QPoint &at);
    void pickFromCalendar();
    void setPicked(const QString &value);
    bool pickRefused();
    QAction *m_typeButton = nullptr;
    // A numeric field refuses a dragged text it would have to change.
    bool refusesDropped(const QMimeData *data) const;
    QString mfieldType;
};
