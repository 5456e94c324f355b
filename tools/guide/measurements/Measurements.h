#pragma once

#include "PlotData.h"

// Each plot of the user guide, measured through the processor. The settings named in each are the ones
// that differ from what MeasuredProcessor sets; every other knob stands at its default.
PlotData measurePunchforgeCurves();
PlotData measureBlazzerHeat();
PlotData measureTonusResponse();
PlotData measureFoggoDecay();
PlotData measureBitgnawReduction();
PlotData measureNoiseSpectra();
PlotData measureDrifterWander();
