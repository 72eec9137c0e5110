#pragma once
// A support folder with the thermal module at its start values, the
// recording UI, and the settings stand-in freshly opened; job() runs writes
// as one job and returns its bytes.
#include "support/testutil.h"
#include "thermal/thermalprinter.h"
#include "ui/uiservice.h"

#include <gtest/gtest.h>

class ThermalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThermalPrinter::resetState();
        ThermalPrinter::setThermalWin({});
        ThermalPrinter::standInThermalWin().reset();
        ThermalPrinter::thermalWin(); // the window opens: control strings set
    }
    void TearDown() override
    {
        ThermalPrinter::resetState();
        ThermalPrinter::standInThermalWin().reset();
    }
    static void set(const char *control, const QString &text)
    {
        ThermalPrinter::standInThermalWin().setText(QString::fromLatin1(control), text);
    }
    // Several controls set in turn, as a printer's settings are typed.
    static void set(std::initializer_list<std::pair<const char *, const char *>> controls)
    {
        for (const auto &[control, text] : controls)
            set(control, QString::fromUtf8(text));
    }
    template <typename F>
    QByteArray job(F &&writes)
    {
        EXPECT_EQ(ThermalPrinter::openport(), 1);
        writes();
        const QByteArray bytes = ThermalPrinter::spoolfiler.bytes();
        ThermalPrinter::closeport();
        return bytes;
    }
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
};
