#pragma once
// The start-up check of the OpenGL driver: the canvas needs an OpenGL 3.3
// core-profile context with GLSL 3.3.

#include <QString>

// Makes an offscreen 3.3 core context, reads the driver's versions and, when
// they are too old or there is no driver, shows the critical message and
// returns false. The context is used for nothing else.
bool probeOpenGL();

// The leading number of a version string ("4.5 (Core Profile) Mesa ..." -> 4.5),
// read from its first four characters; null or unreadable text gives 0.
double glVersionNumber(const char* text);

// The message for versions below the minimum.
QString glVersionMessage(double glVersion, double glslVersion);
