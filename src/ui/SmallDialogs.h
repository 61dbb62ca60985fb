#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QTreeView;

namespace varnook {

class Settings;

/// "Directory Selection" (DirBrws): a drive list, a folder tree and a path box that shows the
/// folder and takes a typed one. OK makes the shown folder (with a trailing "/") the chosen
/// folder; Cancel leaves it as it was; the close box empties it. The chosen folder lives with the
/// caller, so a second opening starts where the first one ended rather than at the remembered
/// LastDir; with neither, it starts at startFolder (the label's folder), else the user's home.
class DirBrowseDialog : public QDialog {
    Q_OBJECT
public:
    DirBrowseDialog(Settings& settings, QString& chosenFolder, QWidget* parent = nullptr,
                    const QString& startFolder = {});

    /// The folder shown in LabDir.
    QString shownFolder() const;
    /// Moves the folder list to a folder (also what a click in the tree does); showPath false
    /// leaves the path box as typed.
    void showFolder(const QString& folder, bool showPath = true);

    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void drivePicked(int index);
    void rememberPlace();

    Settings& settings_;
    QString& chosen_;
    QString goodDrive_;
    bool byButton_ = false;
    bool typing_ = false;
    QComboBox* mountBox_;
    QTreeView* folderTree_;
    QFileSystemModel* model_;
    QLineEdit* labDir_;
};

/// "Data Type Selection" (SelDataSet): the data type of a new label. The first entry is
/// selected on opening; Cancel gives an empty name.
class DataTypeDialog : public QDialog {
    Q_OBJECT
public:
    explicit DataTypeDialog(QWidget* parent = nullptr);
    /// The chosen data type name; empty after Cancel.
    QString dataType() const { return result() == Accepted ? chosen_ : QString(); }
    void accept() override;

private:
    QComboBox* dataSet_;
    QString chosen_;
};

/// The text prompt (EText): a caption, a question and one line of text.
class TextPromptDialog : public QDialog {
    Q_OBJECT
public:
    TextPromptDialog(const QString& title, const QString& prompt, const QString& text = {},
                     QWidget* parent = nullptr);
    QString text() const;
    QLineEdit* edit() const { return edit_; }
    /// OK first asks check; a refusal shows in the prompt, which stays open with the text.
    void setCheck(std::function<QString(const QString&)> check) { check_ = std::move(check); }
    void accept() override;

private:
    QLineEdit* edit_;
    QLabel* problem_;
    std::function<QString(const QString&)> check_;
};

}  // namespace varnook
