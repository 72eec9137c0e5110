#pragma once
// The inspector's format panels: transform (place, size, turn), line size,
// font, text, image scaling and the image panel that holds it, the
// alignment and arrangement panel, and the item-specific host that pages
// between them. Each is built from its own table; each raises Changed only
// for its own controls' edits (its changing flag marks them), and an
// assignment from outside only shows the value.
#include "sidebar/container.h"
#include "state/functionref.h"

#include <QPointer>


class ButtonBox;
class QTextEdit;
namespace kinds {
class Label;
class PagePanel;
class PopupMenu;
class TextArea;
class TextField;
} // namespace kinds

namespace sidebar {

class Segments;
class BarcodeSidebar;

class TransformSidebarContainer : public Container {
    Q_OBJECT
public:
    explicit TransformSidebarContainer(QWidget *parent = nullptr);

    double ItemLeft() const { return mItemLeft; }
    void setItemLeft(double v);
    double ItemTop() const { return mItemTop; }
    void setItemTop(double v);
    double ItemWidth() const { return mItemWidth; }
    void setItemWidth(double v);
    double ItemHeight() const { return mItemHeight; }
    void setItemHeight(double v);
    int ItemRotation() const { return mItemRotation; }
    void setItemRotation(int v);

    kinds::TextField *posXFld() const { return m_fields[0]; }
    kinds::TextField *posYFld() const { return m_fields[1]; }
    kinds::TextField *sizWFld() const { return m_fields[2]; }
    kinds::TextField *sizHFld() const { return m_fields[3]; }
    Segments *RotationSeg() const { return m_rotation; }
    // The captions (the older inspector names a line's two ends with them).
    kinds::Label *posLbl() const { return single<kinds::Label>(QStringLiteral("posLbl")); }
    kinds::Label *posXLbl() const { return single<kinds::Label>(QStringLiteral("posXLbl")); }
    kinds::Label *posYLbl() const { return single<kinds::Label>(QStringLiteral("posYLbl")); }
    kinds::Label *sizLbl() const { return single<kinds::Label>(QStringLiteral("sizLbl")); }
    kinds::Label *sizWLbl() const { return single<kinds::Label>(QStringLiteral("sizWLbl")); }
    kinds::Label *sizHLbl() const { return single<kinds::Label>(QStringLiteral("sizHLbl")); }
    kinds::Label *transLbl() const { return single<kinds::Label>(QStringLiteral("transLbl")); }
    // The focused field's text committed (before another element loads).
    void commitFocused();

    bool changing = false;

Q_SIGNALS:
    // A field's edit is over (Return or Enter in it, or the focus left
    // it), after its last commit.
    void EditEnded();

private:
    void setLength(int which, double v);
    void fieldEdited(int which);
    double mItemLeft = 10, mItemTop = 10, mItemWidth = 10, mItemHeight = 10;
    int mItemRotation = 0;
    kinds::TextField *m_fields[4] = {};
    Segments *m_rotation = nullptr;
};

class LineSizeSidebar : public Container {
    Q_OBJECT
public:
    explicit LineSizeSidebar(QWidget *parent = nullptr);
    double LineSize() const { return mLineSize; }
    void setLineSize(double v);
    kinds::TextField *LineSizeFld() const { return m_field; }
    void commitFocused();
    bool changing = false;

private:
    void commit();
    double mLineSize = 10;
    kinds::TextField *m_field = nullptr;
};

class FontSidebarContainer : public Container {
    Q_OBJECT
public:
    explicit FontSidebarContainer(QWidget *parent = nullptr);

    int Alignment() const { return mAlignment; }
    void setAlignment(int v);
    bool Bold() const { return mBold; }
    void setBold(bool v);
    bool Italics() const { return mItalics; }
    void setItalics(bool v);
    bool Underline() const { return mUnderline; }
    void setUnderline(bool v);
    QString FontName() const { return mFontName; }
    void setFontName(const QString &v);
    int FontSize() const { return mFontSize; }
    void setFontSize(int v);
    void SetAlignment(int a);

    ButtonBox *fontButton() const { return m_fontButton; }
    kinds::PopupMenu *fontSizePop() const { return m_sizePop; }
    Segments *fontStyle() const { return m_style; }
    Segments *fontAlign() const { return m_align; }
    // The font button's press: the font menu.
    void fontButton_MouseDown();

    bool changing = false;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void guarded(FunctionRef<void()> assign);
    // A size text typed or picked in the size box, taken once it is whole.
    void applySize(const QString &text);
    void takeTypedSize();
    int mAlignment = 0;
    bool mBold = false, mItalics = false, mUnderline = false;
    QString mFontName = QStringLiteral("System");
    int mFontSize = 12;
    bool m_centred = false;
    ButtonBox *m_fontButton = nullptr;
    kinds::PopupMenu *m_sizePop = nullptr;
    Segments *m_style = nullptr;
    Segments *m_align = nullptr;
};

class TextSidebar : public Container {
    Q_OBJECT
public:
    explicit TextSidebar(QWidget *parent = nullptr);
    QString Data() const { return mData; }
    void setData(const QString &v);
    kinds::TextArea *dataField() const { return m_field; }
    FontSidebarContainer *FontSidebarContainer1() const { return m_font; }
    bool changing = false;
    bool setting = false;

private:
    void textChanged();
    void selectionChanged();
    void fontChanged(const QString &name, const QVariant &value);
    void followWholeTextsLook(bool bold, bool italic, bool underline, int size, const QString &font, int alignment);
    QString fieldRtf() const;
    void editEnded();
    QString mData;
    bool m_showing = false;
    bool m_edited = false; // typed into since the element was shown
    QString m_elementFont;
    int m_elementSize = 0;
    kinds::TextArea *m_field = nullptr;
    FontSidebarContainer *m_font = nullptr;
};

class ImageScalingSidebarContainer : public Container {
    Q_OBJECT
public:
    explicit ImageScalingSidebarContainer(QWidget *parent = nullptr);
    static QStringList modeNames();
    int ScalingMode() const { return mScalingMode; }
    void setScalingMode(int v);
    ButtonBox *scaleButton() const { return m_button; }
    void scaleButton_MouseDown();
    bool changing = false;

private:
    int mScalingMode = 0;
    ButtonBox *m_button = nullptr;
};

class ImageSidebar : public Container {
    Q_OBJECT
public:
    explicit ImageSidebar(QWidget *parent = nullptr);
    ImageScalingSidebarContainer *ImageScalingSidebarContainer1() const { return m_scaling; }

private:
    ImageScalingSidebarContainer *m_scaling = nullptr;
};

// Built, and shown by no container of the inspector.
class AlignmentSidebarContainer : public Container {
    Q_OBJECT
public:
    explicit AlignmentSidebarContainer(QWidget *parent = nullptr);
    ButtonBox *AlignButton() const { return m_align; }
    // BackwardsBtn, ForwardsBtn, BackBtn, FrontBtn, DistributeBtn.
    ButtonBox *button(const char *name) const;
    // The press of AlignButton, which the row's owner connects, handing in
    // how many elements the editor has selected together at that press:
    // offers the alignment commands (the six among the selection only with
    // two or more selected) and shows the chosen command's caption.
    void AlignButton_MouseDown(int selected);

private:
    ButtonBox *m_align = nullptr;
};

class ItemSpecificSidebarContainer : public Container {
    Q_OBJECT
public:
    enum Page { TextPage = 0, ImagePage = 1, BarcodePage = 2, LineSizePage = 3 };
    explicit ItemSpecificSidebarContainer(QWidget *parent = nullptr);
    kinds::PagePanel *Panel() const { return m_panel; }
    sidebar::TextSidebar *TextSidebar1() const { return m_text; }
    sidebar::ImageSidebar *ImageSidebar1() const { return m_image; }
    sidebar::BarcodeSidebar *BarcodeSidebar1() const { return m_barcode; }
    sidebar::LineSizeSidebar *LineSizeSidebar1() const { return m_line; }
    void TextSidebar();
    void ImageSidebar();
    void BarcodeSidebar();
    void LineSizeSidebar();

private:
    kinds::PagePanel *m_panel = nullptr;
    sidebar::TextSidebar *m_text = nullptr;
    sidebar::ImageSidebar *m_image = nullptr;
    sidebar::BarcodeSidebar *m_barcode = nullptr;
    sidebar::LineSizeSidebar *m_line = nullptr;
};

} // namespace sidebar
