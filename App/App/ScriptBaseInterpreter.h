#pragma once
// The interpreter interface lives in Core, where the plug-in reaches it.
#include "Core/ScriptBaseInterpreter.h"
