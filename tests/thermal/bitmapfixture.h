#pragma once
// Bitmap output tests: the label picture sized from the settings, a label
// drawn with QPainter (text lines and a Code 128), and sendcanvas run as a
// job of its own.
#include "thermalfixture.h"
#include "thermalbitmap/bitmap.h"

#include <QPainter>

#include <stdexcept>

// The settings window's texts, but reading one control during label n
// (counted by reads of "copies", once per label) throws, as a fault deep in
// a job would.
// Hands the output one settings object in place of the window.
class SettingsProvider : public ThermalPrinter::ThermalWinProvider {
public:
    explicit SettingsProvider(ThermalPrinter::LiveSettings &settings) : m_settings(settings) {}
    ThermalPrinter::LiveSettings &thermalWin() override { return m_settings; }

private:
    ThermalPrinter::LiveSettings &m_settings;
};

class FaultySettings : public ThermalPrinter::LiveSettings {
public:
    FaultySettings(const char *control, int label) : m_control(QString::fromLatin1(control)), m_label(label) {}
    QString text(const QString &control) const override
    {
        if (control == QLatin1String("copies"))
            ++m_labels;
        if (control == m_control && m_labels == m_label)
            throw std::runtime_error("injected");
        return ThermalPrinter::standInThermalWin().text(control);
    }
    void setText(const QString &control, const QString &value) override
    {
        ThermalPrinter::standInThermalWin().setText(control, value);
    }

private:
    QString m_control;
    int m_label;
    mutable int m_labels = 0;
};

class BitmapTest : public ThermalTest {
protected:
    // The picture the print run makes for the width, length and resolution
    // settings: the width rounded up to whole bytes.
    static QSize pictureSize()
    {
        using namespace ThermalPrinter;
        const double r = val(setting("resolution"));
        const int dpmm = r >= 600 ? 24 : r >= 300 ? 12 : 8;
        const int w = int((val(setting("width1")) * dpmm + 7) / 8) * 8;
        return {w, int(val(setting("FeedLength")) * dpmm)};
    }
    static QImage blank(QSize s)
    {
        QImage i(s, QImage::Format_RGB32);
        i.fill(Qt::white);
        return i;
    }
    // One label through sendcanvas, alone in a job: the job's bytes.
    QByteArray label(const QImage &picture)
    {
        ThermalPrinter::picout = picture;
        return job([&] { ThermalPrinter::sendcanvas(ThermalPrinter::picout); });
    }
    // The same with the run's copy count of the label.
    QByteArray label(const QImage &picture, int &repeats)
    {
        ThermalPrinter::picout = picture;
        return job([&] { ThermalPrinter::sendcanvas(ThermalPrinter::picout, repeats); });
    }
    static QByteArray ff(int n) { return QByteArray(n, char(0xFF)); }
};
