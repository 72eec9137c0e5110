#pragma once
// The inspector's barcode panel: the element's data shown, its symbology
// (the one list of the editor's symbology entries, in groups), height,
// scale, human-readable text and its alignment, and a Data Matrix symbol's
// size. Its edits go out as the barcode changes; the data field only shows.
#include "sidebar/container.h"

#include <QPair>
#include <QStringList>

class ButtonBox;
namespace kinds {
class CheckBox;
class Label;
class PagePanel;
class TextArea;
class TextField;
} // namespace kinds

namespace sidebar {

class Segments;

// The symbology entries of the editor's menus: (group, names), 59 entries
// in seven groups ("UPC A" in two).
const QList<QPair<QString, QStringList>> &symbologyMenu();
// The names whose option page is the symbol size.
bool isDataMatrixName(const QString &name);
// The scale menu's entries ("1 dots" .. "10 dots", "-", "10%" .. "200%").
QStringList scaleEntries();

class BarcodeSidebar : public Container {
    Q_OBJECT
public:
    explicit BarcodeSidebar(QWidget *parent = nullptr);

    double CodeHeight() const { return mCodeHeight; }
    void setCodeHeight(double v);
    QString CodeScale() const { return mCodeScale; }
    void setCodeScale(const QString &v);
    QString CodeSize() const { return mCodeSize; }
    void setCodeSize(const QString &v);
    int CodeTextAlign() const { return mCodeTextAlign; }
    void setCodeTextAlign(int v);
    QString CodeType() const { return mCodeType; }
    void setCodeType(const QString &v);
    QString Data() const { return mData; }
    void setData(const QString &v);
    bool ShowText() const { return mShowText; }
    void setShowText(bool v);

    void SetAlignment(int index);
    void SetCodeType(const QString &name);

    ButtonBox *BarcodeButton() const { return m_type; }
    ButtonBox *BarcodeScaleButton() const { return m_scale; }
    ButtonBox *CodeSizeButton() const { return m_size; }
    kinds::TextField *BarcodeHeight() const { return m_height; }
    kinds::Label *heightLabel() const { return m_heightLabel; }
    kinds::CheckBox *BarcodeShowTextCheck() const { return m_show; }
    Segments *textAlign() const { return m_align; }
    kinds::PagePanel *CodeOptionsPanel() const { return m_options; }
    kinds::TextArea *dataField() const { return m_data; }

    void BarcodeButton_MouseDown();
    void BarcodeScaleButton_MouseDown();
    void CodeSizeButton_MouseDown();
    // The height field's text committed when it has the focus.
    void commitFocused();

    bool changing = false;

Q_SIGNALS:
    // The height field's edit is over (Return in it, or the focus left
    // it), after its last commit.
    void HeightEditEnded();

private:
    void commitHeight();
    template <class F> void fromControl(F assign);
    double mCodeHeight = 0;
    QString mCodeScale, mCodeSize, mCodeType, mData;
    int mCodeTextAlign = 0;
    bool mShowText = false;
    ButtonBox *m_type = nullptr, *m_scale = nullptr, *m_size = nullptr;
    kinds::TextField *m_height = nullptr;
    kinds::Label *m_heightLabel = nullptr;
    kinds::CheckBox *m_show = nullptr;
    Segments *m_align = nullptr;
    kinds::PagePanel *m_options = nullptr;
    kinds::TextArea *m_data = nullptr;
};

} // namespace sidebar
