#include "UI/CurrentApplication.h"

#include "UI/QProjectPanelManager.h"

QProjectPanelManager* qManager() {
    return g_customApplication ? dynamic_cast<QProjectPanelManager*>(g_customApplication->projectPanelManager())
                               : nullptr;
}
