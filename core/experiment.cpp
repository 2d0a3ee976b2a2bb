#include "core/experiment.h"

namespace kinora {

KinoraState DefaultState()
{
    KinoraState s;
    s.params.ParamA = 10;
    s.params.ParamAlpha = 10.0 / 1000;
    s.params.ParamB = 10;
    s.params.ParamBeta = 10.0 / 1000;
    s.params.ParamK = 10.0 / 2000;
    s.experiment.MaxConc = 10;
    s.experiment.MaxTime = 240;
    return s;
}

}  // namespace kinora
