#pragma once
// The label walk's renderer in a thermal printer's own language: the texts
// and barcodes of a label become the printer's text and barcode commands,
// written by the make's command tables (dotext, dolayoutbarcode); a styled
// text is drawn on the surface the walk gives, the rest is left out.
#include "label/renderer.h"

namespace ThermalPrinter {

class CommandRenderer final : public label::CommandRenderer {
public:
    using label::CommandRenderer::CommandRenderer;

protected:
    void sendText(const labelcommands::Text &command) override;
    label::Fault sendBarcode(const labelcommands::Barcode &command) override;
};

} // namespace ThermalPrinter
