/*
 * Defines the tool base's constructor and virtual destructor once, out of line.
 */
#include "Commands/Tools/CanvasToolBase.h"

CanvasToolBase::CanvasToolBase() = default;

CanvasToolBase::~CanvasToolBase() = default;
