#pragma once

#include <QMainWindow>
#include <QPointer>

#include <memory>

class ProjectTransformer;
class ProjectTranformatorGuiForm;
class QLineEdit;

// The window in which the user names a transformer configuration file, an
// optional master project and the output project, starts the
// transformation and reads its outcome (lblInfo) and the objects it did not
// take over (textBrowser). The three paths are kept in the user settings
// (group "ProjectTransformator" of the organisation and the plain
// application name), read at construction and written at destruction.
class ProjectTranformatorGui : public QMainWindow
{
    Q_OBJECT

public:
    explicit ProjectTranformatorGui(QWidget* parent = nullptr);
    ~ProjectTranformatorGui() override;

    ProjectTranformatorGuiForm* form() const { return ui.get(); }
    // Null until the first start that names a configuration and an output.
    ProjectTransformer* transformer() const;

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_btnConfig_clicked();
    void on_btnMaster_clicked();
    void on_btnOutput_clicked();
    void on_btnStart_clicked();
    void newTransformerError(QString errorText);

private:
    void loadSettings();
    void saveSettings();
    // Where a file dialog for `edit` opens: the folder of its path, else the
    // folder of the configuration file (empty without one).
    QString startFolder(const QLineEdit* edit) const;
    // A file dialog for `edit`; a chosen path replaces its text.
    void choosePath(QLineEdit* edit, bool save, const QString& caption, const QString& filter);

    std::unique_ptr<ProjectTranformatorGuiForm> ui;
    QPointer<ProjectTransformer> mTransformer;
};
