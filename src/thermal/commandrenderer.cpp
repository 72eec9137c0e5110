/*
 * Passes label texts and barcodes on to the command writers.
 */
#include "thermal/commandrenderer.h"

#include "thermal/thermalprinter.h"

namespace ThermalPrinter {

void CommandRenderer::sendText(const labelcommands::Text &command) { dotext(command); }
// A barcode too wide for its frame is not sent.
label::Fault CommandRenderer::sendBarcode(const labelcommands::Barcode &command) { return dolayoutbarcode(command); }

} // namespace ThermalPrinter
