#pragma once

#include <QFont>

// Named interface fonts with a fallback to the system font when the face is not installed.
// Sizes are the platform's points, which are logical pixels: a 12-point font is drawn
// 12 pixels high at scale 1 whatever the screen's dots per inch, so the layouts measured
// in points keep their proportions. Weights use the platform's scale from -1 to 1 (0
// regular, 0.23 medium, 0.3 semibold, 0.4 bold).

// The system font of the size and weight.
QFont pz_systemFontOfSize(double size, double weight);

QFont pz_pingfangFontWithSize(double size);        // "PingFangSC", else system weight 0
QFont pz_pingfangMediumFontWithSize(double size);  // "PingFangSC-Medium", else system weight 0
QFont pz_pingfangRegularFontWithSize(double size); // "PingFangSC-Regular", else system weight 0
QFont pz_yaheiBoldFontWithSize(double size);       // "MicrosoftYaHei-Bold", else system weight 0.4
QFont pz_yaheiRegularFontWithSize(double size);    // "MicrosoftYaHei-Regular", else system weight 0

// The Qt weight that stands for a platform weight.
QFont::Weight pz_fontWeight(double weight);
