#pragma once

#include <QDialog>

#include "labeldoc/LabelDocument.h"

class QFileSystemModel;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeView;
class QGroupBox;

namespace varnook {

class LabelView;
class Settings;

/// "Open Label File": a folder tree, the folder's label files and a live preview of the chosen
/// label with its data type and field set. With a requested data type, only labels of exactly
/// that type can be chosen.
class OpenLabelDialog : public QDialog {
    Q_OBJECT
public:
    /// labelPath: the current label's path (its folder is shown and the label preselected).
    /// programHome: where browsing starts when the label's folder is missing.
    OpenLabelDialog(Settings& settings, const QString& labelPath, const QString& programHome,
                    const QString& requestedDataType = {}, QWidget* parent = nullptr);

    /// The chosen path after exec(): empty after Cancel, Esc or the close box.
    const QString& labelPath() const { return labelPath_; }

    /// Shows the labels of a folder.
    void setFolder(const QString& folder);
    QString folder() const { return folder_; }
    /// The file list, for tests.
    QListWidget* fileList() const { return files_; }

    void accept() override;
    void reject() override;

private:
    void previewFile(QListWidgetItem* item);
    void clearPreview(const QString& reason);
    void fillFileList(const QString& preselect);
    void rememberPlace();
    void revealFolder();

    Settings& settings_;
    QString labelPath_;
    QString requestedType_;
    QString folder_;
    bool ignoreClicks_ = false;
    bool revealed_ = false;

    LabelDocument previewDocument_;
    QFileSystemModel* folders_;
    QTreeView* dirs_;
    QListWidget* files_;
    QGroupBox* previewFrame_;
    LabelView* preview_;
    QLabel* previewNote_;
    QLabel* dataType_;
    QLabel* fieldSet_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace varnook
