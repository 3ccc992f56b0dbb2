#pragma once
// The object attributes page of a model entry: its material and the asset
// library and path of its model file, changed through undoable commands, and
// two export metadata texts written straight into the model.

#include <QWidget>

#include <memory>

class StageEntryModel;
class Ui_StageObjectAttributesGeometryWidget;

class QStageObjectAttributesGeometryWidget : public QWidget {
    Q_OBJECT
public:
    explicit QStageObjectAttributesGeometryWidget(QWidget* parent);
    ~QStageObjectAttributesGeometryWidget() override;

    virtual void initTooltips();
    // Fills the page from the model with every control's signals blocked.
    void updateUI(std::shared_ptr<StageEntryModel> model);

public slots:
    void setReceiveDecalCheckBox(bool);
    void setMaterialComboBox(int index);
    void setReferenceSourceOrderComboBox(int);
    void setReferencePathLineEdit();
    void setExportObjectLineEdit();
    void setExportPathLineEdit();

private:
    std::unique_ptr<Ui_StageObjectAttributesGeometryWidget> m_ui;
};
