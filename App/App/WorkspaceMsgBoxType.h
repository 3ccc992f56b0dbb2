#pragma once
// Kinds of message box the model side asks the workspace for. The answer of
// Workspace::showMsgBox is 1 for the default button, -1 for the second
// choice (No of YesNo, Discard of SaveDiscardCancel) and 0 otherwise.

enum WorkspaceMsgBoxType : int {
    WorkspaceMsgBoxInformation = 0,
    WorkspaceMsgBoxWarning = 1,
    WorkspaceMsgBoxCritical = 2,
    WorkspaceMsgBoxYesNo = 10,
    WorkspaceMsgBoxOkCancel = 11,
    WorkspaceMsgBoxContinueCancel = 12,
    // A warning icon with OK (the default) and Cancel.
    WorkspaceMsgBoxWarningOkCancel = 13,
    WorkspaceMsgBoxSaveDiscardCancel = 20,
    WorkspaceMsgBoxSaveCancel = 21,
    WorkspaceMsgBoxSaveContinue = 22,
    WorkspaceMsgBoxInformationContinue = 30,
    WorkspaceMsgBoxWarningContinue = 31,
    WorkspaceMsgBoxCriticalContinue = 32,
};
