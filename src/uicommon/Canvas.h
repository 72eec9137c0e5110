#pragma once
// A plain drawing surface whose owner paints it and handles its mouse and
// key events. Windows use it wherever a layout has an owner-drawn area.
#include <QRegion>
#include <QWidget>

class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget *parent = nullptr);

Q_SIGNALS:
    // The owner paints the whole control; g is clipped to it.
    void Paint(QPainter *g);
    // A press. Set *accept to true to receive MouseDrag and MouseUp for it.
    void MouseDown(int x, int y, bool *accept);
    void MouseDrag(int x, int y);
    void MouseUp(int x, int y);
    void MouseMove(int x, int y);
    void MouseEnter();
    void MouseExit();
    void DoubleClick(int x, int y);
    // A key, as a one-character string (see uicommon::keyString). Set
    // *handled to true to keep the key from going further.
    void KeyDown(const QString &key, bool *handled);
    // Something dropped on the canvas: the local paths of dropped files, one
    // a line, or else the dropped text. Drops are taken only while an owner
    // listens.
    void DropObject(const QString &dropped);
    // A picture dropped on the canvas as picture data (dragged out of
    // another program's window, with no file behind it). Taken before the
    // files and text of the same drop, and only while an owner listens.
    void DropPicture(const QImage &picture);

public:
    // The part being painted, in the canvas's coordinates, while Paint is
    // raised (empty otherwise): an owner may leave out what lies outside.
    const QRegion &paintedRegion() const { return m_painted; }

protected:
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool m_tracking = false; // the last press was accepted
    QRegion m_painted;
};

// The record-selection chooser areas of the main window: a canvas drawn and
// handled entirely by its owner.
class findbox : public Canvas {
    Q_OBJECT
public:
    using Canvas::Canvas;
};
