#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "labeldoc/PageLayout.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace varnook {

class Settings;
class PagePreviewWidget;

/// "Page Layout": the sheet of a label (page and label sizes, margins, spaces) with a live
/// preview and the labels-per-page count, named layouts kept in the settings, Apply to the
/// label, Get from the label, and the default page of new labels. Stored named layouts change
/// only through "Save as..." (which asks before it replaces one) and "Remove ".
class PageLayoutDialog : public QDialog {
    Q_OBJECT
public:
    PageLayoutDialog(LabelDocument& label, Settings& settings, QWidget* parent = nullptr);

    /// Whether Apply changed the label.
    bool labelChanged() const { return labelChanged_; }
    /// The fields as they stand.
    PageLayoutFields fields() const;
    void setFields(const PageLayoutFields& fields);
    const PagePreview& preview() const { return preview_; }

    /// Message boxes, questions and the name prompt; tests replace them.
    std::function<void(const QString& title, const QString& text)> showMessage;
    std::function<bool(const QString& title, const QString& text)> askQuestion;
    std::function<std::optional<QString>(const QString& caption, const QString& text)> promptText;

    // The commands, as the buttons run them.
    void getLayout();
    void applyLayout();
    void makeDefault();
    void saveAs();
    void removeSelection();
    void chooseLayout(const QString& name);

private:
    void redraw();
    void leaveField(QLineEdit* field);
    void showArrows(bool above);

    LabelDocument& label_;
    Settings& settings_;
    bool labelChanged_ = false;
    PagePreview preview_;

    QLineEdit* pageHeight_;
    QLineEdit* pageWidth_;
    QLineEdit* labHeight_;
    QLineEdit* labWidth_;
    QLineEdit* labTop_;
    QLineEdit* labLeft_;
    QLineEdit* vSpace_;
    QLineEdit* hSpace_;
    QLineEdit* loName_;
    QLabel* labPerPage_;
    QLabel* labPerPageCaption_;
    QLabel* problem_;
    QComboBox* list_;
    PagePreviewWidget* picture_;
    QLabel* arrows_[4];
};

/// Opens the Page Layout window modally for a label; true when the label was changed.
bool runPageLayoutDialog(LabelDocument& label, Settings& settings, QWidget* parent);

}  // namespace varnook
