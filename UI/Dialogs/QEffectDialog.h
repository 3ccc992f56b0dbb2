#pragma once
// The base of the effect dialogs: the live preview. Each new set of values
// becomes an Effect that a QEffectThread runs over the visible tiles of the
// current panel's target layers, writing tiles of its own; the dialog swaps
// each finished tile into the project's temporary replace layers, which the
// canvas view draws in place of the real layers. The document never changes
// here: accepting leaves the edit to the opener's command, and every other
// close throws the preview away and redraws.

#include <QDialog>

#include <memory>
#include <string>

class Effect;
class QEffectThread;
class WorkspaceGL;

class QEffectDialog : public QDialog {
    Q_OBJECT
public:
    explicit QEffectDialog(QWidget* parent);
    ~QEffectDialog() override;

    // Starts a preview of effect on the current panel, ending the running
    // one first.
    void updatePreview(std::shared_ptr<Effect> effect);
    // Ends a running preview, empties the replace layers of every panel and,
    // with refresh, redraws the canvas view.
    void cancelPreview(bool refresh);

    // The GL hub whose canvas view the preview draws in; the current
    // workspace's by default.
    void setPreviewView(WorkspaceGL* hub) { m_hub = hub; }
    // The running or last preview thread, for tests; may be null.
    QEffectThread* previewThread() const { return m_thread.get(); }

public slots:
    void done(int result) override;

private slots:
    // GUI thread: swaps the finished tiles in, queues them and redraws.
    void takeFinishedTiles();

private:
    WorkspaceGL* hub() const;
    // Ends the running preview and waits for it; true when none is left.
    bool stopThread();

    std::shared_ptr<QEffectThread> m_thread;
    // The panel the running preview writes for.
    std::string m_panelUuid;
    WorkspaceGL* m_hub = nullptr;
};
