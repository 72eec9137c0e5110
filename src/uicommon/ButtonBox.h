#pragma once
// The program's own push button: draws its background (flat or a vertical
// gradient), border, label, image and drop-down arrow itself, in three looks
// (normal, hover, pressed), and raises button events for its window.
//
// Plain properties are public fields: set them in code and call update()
// (or let the next paint pick them up). text and Caption are computed: their
// setters request a redraw. With UseDefaultColors on (the usual case) every
// paint applies setDefaults() first, so colour fields set by the owner are
// overwritten; switch it off to use custom colours.
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

// The two flags the look follows, with the rules that move them. Kept apart
// from the widget so the transitions can be checked on their own.
struct ButtonBoxState {
    enum class Look { Normal, Over, Down };
    enum class Input { Enter, Exit, Press, Release, DragExit };

    bool mouseOver = false;
    bool mouseIsDown = false;
    bool pressAccepted = false; // a press was taken, so its release is handled

    // Applies one input; answers the events raised for the owner, in order
    // ("MouseEnter", "MouseExit", "MouseDown", "Action", "MouseUp").
    QStringList apply(Input in, bool enabled);
    // Hover look: over and not down; pressed look: over and down.
    Look look() const;
};

class ButtonBox : public QWidget {
    Q_OBJECT
public:
    explicit ButtonBox(QWidget *parent = nullptr);
    ButtonBox(const QString &text, QWidget *parent);

    // The label; setting requests a redraw.
    QString text() const { return mtext; }
    void setText(const QString &t);
    // An alternative label, used when text is empty or "Untitled".
    QString Caption() const { return mCaption; }
    void setCaption(const QString &c);

    // Presses the button from code: raises MouseUp, then Action. Changes no
    // state and checks neither Enabled nor visibility.
    void push();
    // Applies the colour scheme: light grey, or blue with isDefault on.
    virtual void setDefaults();

    // The member index in the window's set of buttons (-1 outside a set); a tab
    // button whose index equals `selected` opens its bottom edge.
    int index() const { return m_index; }
    void setIndex(int i) { m_index = i; }

    // Label font and placement.
    QString textFont = QStringLiteral("Arial");
    double textSize = 12.0;
    int textAlign = 1;     // 0 left, 1 centred, 2 right
    int textPlacement = 1; // 0 top, 1 middle, 2 bottom
    bool textInset = true; // one-pixel embossed shadow
    // Colours.
    QColor textColour{0, 0, 0};
    QColor textRolloverColour{0, 0, 0};
    QColor textDownColor{255, 255, 255};
    bool hasBackColour = true;
    bool hasGradient = true;
    QColor fillColour{254, 255, 254};
    QColor endColour{238, 238, 238};
    QColor highlightColour{225, 224, 227};
    QColor overEndColour{171, 171, 171};
    QColor mouseDownColour{150, 150, 159};
    QColor downEndColour{120, 120, 120};
    QColor borderColour{125, 125, 125};
    int borderWidth = 1;
    int cornerWidth = 2;
    int cornerHeight = 2;
    bool showsMouseOver = true;
    bool showsMouseDown = true;
    bool isDefault = false;
    bool UseDefaultColors = true;
    bool UseDefaultFont = true;
    // Image, centred and only ever scaled down.
    bool hasImage = false;
    QPixmap buttonImage;
    // Drop-down arrow (either flag draws it).
    bool Popup = false;
    bool popupMenu = false;
    // Tab look.
    bool isTab = false;
    int selected = 0;
    bool appearsDisabled = false;
    double transparency = 0; // percent, 0 opaque, while enabled

    // Read-only views of the drawing state, recomputed by every paint.
    const ButtonBoxState &state() const { return m_state; }
    QPoint stringPos() const { return {stringX, stringY}; }
    QRect imageRect() const { return {imgX, imgY, imgWid, imgHei}; }

    // The label rule: an empty or "Untitled" text (any letter case) gives way
    // to the trimmed caption when that is not blank.
    static QString labelFor(const QString &text, const QString &caption);
    // Where a picture of the given size is drawn on a W by H button: scaled
    // down, keeping its proportions, to leave at least 4 pixels on each side,
    // and centred.
    static QRect imageRectFor(int W, int H, const QSize &picture);

    QSize sizeHint() const override { return {80, 22}; }

Q_SIGNALS:
    void Action();
    void MouseDown();
    void MouseEnter();
    void MouseExit();
    void MouseUp();
    void Open();
    // A key pressed on the button (uicommon::keyString form); set *handled to
    // keep it from going further.
    void KeyDown(const QString &key, bool *handled);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void input(ButtonBoxState::Input in);
    void paintLook(QPainter &g, ButtonBoxState::Look look);

    // The background and border a look draws, worked out from the button's
    // values: what its kept picture was drawn for.
    struct Frame {
        QSize size;
        qreal ratio = 0;
        bool background = false;  // the colours below are drawn
        QColor top, bottom;
        bool gradient = false;
        int cornerWidth = 0, cornerHeight = 0;
        int borderWidth = 0;
        QColor border;
        bool tabLine = false;  // the open bottom edge of the selected tab
        QColor tabPen;
        bool operator==(const Frame &o) const
        {
            return size == o.size && ratio == o.ratio && background == o.background && top == o.top &&
                   bottom == o.bottom && gradient == o.gradient && cornerWidth == o.cornerWidth &&
                   cornerHeight == o.cornerHeight && borderWidth == o.borderWidth && border == o.border &&
                   tabLine == o.tabLine && tabPen == o.tabPen;
        }
    };
    Frame frameOf(ButtonBoxState::Look look, qreal ratio);
    void paintFrame(QPainter &g, const Frame &frame);
    // The frame last drawn: a button beside a field is repainted with it at
    // each scan, and its background (a gradient, a rounded fill) and border
    // were most of its paint.
    QPixmap m_framePicture;
    Frame m_pictureFrame;

    // The label's font and measures for the face, size and text named.
    bool m_measured = false;
    QString m_measuredFont, m_measuredText;
    double m_measuredSize = 0;
    QFont m_font;
    int m_textWidth = 0, m_textHeight = 0, m_textAscent = 0;

    QString mtext;
    QString mCaption;
    ButtonBoxState m_state;
    bool m_pointerInside = false;
    bool m_opened = false;
    int m_index = -1;
    int stringX = 0, stringY = 0;
    int imgX = 0, imgY = 0, imgWid = 0, imgHei = 0;
};
