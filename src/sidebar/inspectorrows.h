#pragma once
// The rows of the layout inspector (layoutinspector.h), each a small
// container built from its own table: the value and slider rows, the colour
// row with its colour well and the group row. For geometry, alignment, font
// and picture source the inspector stacks the label editor inspector's own
// panels (panels.h, datapanels.h). A row that edits
// a property hands each committed edit to its inspector (parentControl)
// under its property name (itemValueName); `setting` mutes a row while code
// loads its controls, so loading a value never sends it back.
#include "layoutwin/tabledwindow.h"
#include "uicommon/Canvas.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class ButtonBox;
class QRadioButton;
class QSlider;
namespace kinds {
class CheckBox;
class Label;
class Rectangle;
class TextField;
} // namespace kinds

namespace sidebar {

class KorvaneLabelEditorSidebar;

// The inspector's pictures (the tab strips', the group row's, the
// arrangement panel's and its alignment commands' icons), by file name; drawn on first use and kept for the run. A null pixmap for a name
// there is none of.
QPixmap inspectorPicture(const QString &fileName);

// What every row has: its property name, its inspector and its mute flag.
class SidebarRow : public layoutwin::Tabled<QWidget> {
public:
    SidebarRow(const QString &name, const QSize &designSize, QWidget *parent);
    QString itemValueName;
    QPointer<KorvaneLabelEditorSidebar> parentControl;
    bool setting = false;

protected:
    // Hands one edit to the inspector; NilObjectException without one.
    void push(const QString &name, const QVariant &value);
};

// A caption and a field holding a number with its unit; Return commits the
// field's text, the unit appended when the text does not hold it yet.
class ValueSidebarContainer : public SidebarRow {
public:
    explicit ValueSidebarContainer(QWidget *parent = nullptr);
    kinds::TextField *valueFld() const { return m_field; }
    kinds::Label *titleLbl() const { return m_title; }
    kinds::Rectangle *seperator() const { return m_line; }
    QString postfix;
    // key: uicommon::keyString form. Always false: the field keeps the key.
    bool valueFld_KeyDown(const QString &key);

private:
    kinds::TextField *m_field = nullptr;
    kinds::Label *m_title = nullptr;
    kinds::Rectangle *m_line = nullptr;
};

// A caption, a slider and a field that shows the slider's value with its
// unit. Every change of the slider is committed (unless `setting`); Return in
// the field moves the slider.
class SliderSidebarContainer : public SidebarRow {
public:
    explicit SliderSidebarContainer(QWidget *parent = nullptr);
    kinds::TextField *valueFld() const { return m_field; }
    kinds::Label *titleLbl() const { return m_title; }
    kinds::Rectangle *seperator() const { return m_line; }
    QSlider *valueSlider() const { return m_slider; }
    QString postfix;
    bool valueFld_KeyDown(const QString &key);
    void valueSlider_ValueChanged();

private:
    kinds::TextField *m_field = nullptr;
    kinds::Label *m_title = nullptr;
    kinds::Rectangle *m_line = nullptr;
    QSlider *m_slider = nullptr;
};

// A colour swatch in a white rounded frame. A click (released anywhere)
// opens the colour dialog through the UI layer; ColourChanged follows,
// whether the dialog was confirmed or cancelled.
class ColourPicker : public Canvas {
    Q_OBJECT
public:
    explicit ColourPicker(QWidget *parent = nullptr);
    QColor colour() const { return mcolour; }
    // Stores and repaints; raises nothing.
    void setColour(const QColor &c);
    // What a click does after the press: the dialog, then ColourChanged.
    void choose();

Q_SIGNALS:
    void ColourChanged(const QColor &colour);

private:
    void paint(QPainter *g);
    QColor mcolour{0, 0, 0};
};

// A shape's fill or border: switch, colour and amount, carried as one text
// "True;255\128\0;50" (switch; red\green\blue; the amount as typed).
class ColorSidebarContainer : public SidebarRow {
public:
    explicit ColorSidebarContainer(QWidget *parent = nullptr);
    ColourPicker *colourSel() const { return m_well; }
    kinds::TextField *opacityFld() const { return m_amount; }
    kinds::Label *colourLbl() const { return m_colourLbl; }
    kinds::Label *opacityLbl() const { return m_amountLbl; }
    kinds::CheckBox *fillChk() const { return m_switch; }
    kinds::Rectangle *seperator() const { return m_line; }

    QString StringValue() const;
    // Loads a stored value text into the controls, muted. A text with fewer
    // than three fields, or a colour of fewer than three parts, changes
    // nothing: the row keeps what it shows. Parts are clamped to 0 to 255.
    void loadValue(const QString &value);
    void colourSel_ColourChanged();
    bool opacityFld_KeyDown(const QString &key);
    void fillChk_Action();

private:
    void commit();
    ColourPicker *m_well = nullptr;
    kinds::TextField *m_amount = nullptr;
    kinds::Label *m_colourLbl = nullptr;
    kinds::Label *m_amountLbl = nullptr;
    kinds::CheckBox *m_switch = nullptr;
    kinds::Rectangle *m_line = nullptr;
};

// Four picture buttons (lock, unlock, group, ungroup) with captions; the
// row sends nothing. Only the group button's enabled state is set from
// outside.
class GroupSidebarContainer : public SidebarRow {
public:
    explicit GroupSidebarContainer(QWidget *parent = nullptr);
    ButtonBox *LockBtn() const;
    ButtonBox *unlockBtn() const;
    ButtonBox *groupButton() const;
    ButtonBox *ungroupBtn() const;
};

} // namespace sidebar
