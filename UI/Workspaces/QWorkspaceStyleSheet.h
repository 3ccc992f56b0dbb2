#pragma once
// The application's style sheet: set on the workspace widget (and so on
// everything inside the main window) and on every floating palette window.

#include <QString>

QString workspaceStyleSheet();
