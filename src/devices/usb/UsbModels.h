/*
 * Keeps the USB model names in one list macro and applies another macro to every entry, so a new
 * name in the list is enough to get its class declared.
 */
#pragma once

#include "devices/ModelClass.h"
#include "devices/usb/UsbDevice.h"

// The USB (HID) logger models.
#define CORVANE_USB_MODELS(X)                                                                    \
    X(ZI4DadHUsb) X(ZI4DadUsb) X(KQ5) X(KQ11) X(KQ17) X(KQ17N) X(KQ18) X(KQ19) X(KQ19N)          \
    X(KQ21Device) X(KQ51) X(KQ51H) X(KQ55) X(Minipod) X(SunVik20) X(SunVik20H) X(SunVikST5)      \
    X(FNB51) X(FNB51H) X(MirEX1) X(MirEX1B) X(MirEx1Fresh) X(MirEX1TH) X(MirEx1THFresh)          \
    X(Mirex5T) X(Mirex5TE) X(Mirex5TH) X(Mirex5THE) X(Mirex5TLE) X(MirEx6PT) X(MirEx6Pte)        \
    X(MirEx8Ble) X(Mirex8Device) X(MirEx8Gle) X(MirEx8Pte) X(MirEx8S) X(MirEX8T) X(MirEX8TE)     \
    X(MirEX8TH) X(MirEX8THE) X(MirEX8UTE) X(MirEx_6) X(PRal10) X(Pral10E) X(Pral10EH) X(PRal10H) \
    X(Pral100) X(Pral100E) X(Pral100EC) X(Pral100EH) X(Pral100EL) X(Pral100Gle) X(Pral100H)      \
    X(PRalB100) X(PRalB100E) X(PRalB100EH) X(PRalB100H) X(HDQ_8A)

// The list hands X a name and nothing else, so this adapter supplies UsbDevice as the second
// argument.
#define CORVANE_DECLARE_USB_MODEL(Name) CORVANE_MODEL_CLASS(Name, UsbDevice)
// X(KQ5) becomes CORVANE_MODEL_CLASS(KQ5, UsbDevice); a name listed twice would be expanded twice.
CORVANE_USB_MODELS(CORVANE_DECLARE_USB_MODEL)
#undef CORVANE_DECLARE_USB_MODEL
