#pragma once

#include "devices/ModelClass.h"
#include "devices/com/ComDevice.h"

// The serial logger models, chosen by the type byte the logger reports.
#define CORVANE_SERIAL_MODELS(X) X(KQ4) X(KQ4HA) X(KQ4HC) X(KQ5Com) X(KQ61) X(KQ61g) X(HDQ6) X(HDQ6g) X(HDQ8) X(FNB61)

#define CORVANE_DECLARE_SERIAL_MODEL(Name) CORVANE_MODEL_CLASS(Name, ComDevice)
CORVANE_SERIAL_MODELS(CORVANE_DECLARE_SERIAL_MODEL)
#undef CORVANE_DECLARE_SERIAL_MODEL
