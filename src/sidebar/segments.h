#pragma once
// The inspector's segmented control: a row of equal segments, each a word
// or one of the alignment pictures ("<left>", "<centre>", "<right>"). A
// click raises Action (segment). In Toggles each segment turns its own
// selected state over (several may be on); otherwise a segment is a button
// and stays as marked from outside (marked: the selected look).
#include "uicommon/Canvas.h"

#include <QList>
#include <QStringList>

namespace sidebar {

class Segments : public Canvas {
    Q_OBJECT
    Q_PROPERTY(QString Items READ items WRITE setItems)
    Q_PROPERTY(bool Toggles MEMBER Toggles)
    Q_PROPERTY(int SegmentWidth MEMBER SegmentWidth)
public:
    explicit Segments(QWidget *parent = nullptr);

    QString items() const { return m_items.join(QLatin1Char('\n')); }
    void setItems(const QString &items);
    int count() const { return int(m_items.size()); }
    bool isOn(int segment) const { return m_on.value(segment); }
    void setOn(int segment, bool on);
    // The selected look on one segment only (-1: none).
    void markOnly(int segment);
    int segmentAt(int x) const;
    // A click on a segment, as the mouse gives one.
    void click(int segment);

    bool Toggles = false;
    int SegmentWidth = 63;

Q_SIGNALS:
    void Action(int segment);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QStringList m_items;
    QList<bool> m_on;
};

} // namespace sidebar
