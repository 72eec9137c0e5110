#include "thermal/commandrenderer.h"

#include "thermal/thermalprinter.h"

namespace ThermalPrinter {

void CommandRenderer::sendText(const labelcommands::Text &command) { dotext(command); }
void CommandRenderer::sendBarcode(const labelcommands::Barcode &command) { dolayoutbarcode(command); }

} // namespace ThermalPrinter
