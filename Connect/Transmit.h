#pragma once
// The companion link as the Connect menu holds it: made by "Start
// Transmitting", destroyed by its next use, which ends the link (the service
// is withdrawn and every socket closed). It binds the link to the current
// workspace widget: its current panel's camera, views and picture, and asks
// the user about each new device in a box naming its address.

#include "Connect/TransmitController.h"

#include <memory>

class QWidget;

class Transmit {
public:
    Transmit();
    // For tests: the link acting on the services given.
    explicit Transmit(TransmitController::Services services);
    ~Transmit();
    Transmit(const Transmit&) = delete;
    Transmit& operator=(const Transmit&) = delete;

    // Starts listening and publishing; false when listening failed.
    bool transmit();

    TransmitController* controller() const { return m_controller.get(); }

    // The services bound to the application's current workspace widget.
    static TransmitController::Services workspaceServices();

private:
    std::unique_ptr<TransmitController> m_controller;
};
