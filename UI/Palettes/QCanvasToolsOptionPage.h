#pragma once
// The shape every option page of the canvas tools palette shares: the
// palette shows the current tool's page, refreshes it, loads and saves its
// interface settings, and asks its height. A page with no options is this
// class itself.

#include <QWidget>

#include <string>

class QCanvasToolsOptionPage : public QWidget {
    Q_OBJECT
public:
    explicit QCanvasToolsOptionPage(QWidget* parent) : QWidget(parent) {}

    virtual void resetUISettings(const std::string&) {}
    virtual void loadUISettings(const std::string&) {}
    virtual void saveUISettings(const std::string&) {}
    // Sets the controls from the tool settings; nothing while hidden.
    virtual void updateUI() {}
    virtual void initTooltips() {}
    // The page's minimum height for the pages whose sections fold; 0 for
    // pages the palette sizes by a fixed height.
    virtual int minSize() const { return 0; }
};
