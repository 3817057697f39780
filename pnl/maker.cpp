// The panel maker is not part of the shell yet: its functions do nothing and
// report success, so that the shell around them runs as it will with them.
#include "pnl/maker.h"

uint16_t RunMakerFunction(PanelShell& /*shell*/, std::string_view /*name*/) { return 0; }
