#pragma once
// The workspace widget's two splitters, whose handles are plain black bars.
// Width and draggability are set by the workspace's view refresh.

#include <QSplitter>
#include <QSplitterHandle>

class QWorkspaceSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit QWorkspaceSplitter(QWidget* parent);
    QWorkspaceSplitter(Qt::Orientation orientation, QWidget* parent);

protected:
    QSplitterHandle* createHandle() override;
};

class QWorkspaceSplitterHandle : public QSplitterHandle {
    Q_OBJECT
public:
    QWorkspaceSplitterHandle(Qt::Orientation orientation, QSplitter* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
