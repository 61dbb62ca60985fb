#pragma once

#include <QDialog>
#include <functional>

class QListWidget;
class QPushButton;

namespace varnook {

class AppState;
class PrinterOffsetDialog;

/// "Printer Selection": the label's printer. OK stores it in the label and saves the label file
/// at once; Cancel changes nothing.
class PrinterSelectDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrinterSelectDialog(AppState& app, QWidget* parent = nullptr);
    QListWidget* printerList() const { return list_; }
    void accept() override;
    /// "Offsets...": the chosen printer's offset window.
    void editOffsets();
    /// Runs the offset window instead of exec() (tests drive it).
    void setOffsetDialogHook(std::function<void(PrinterOffsetDialog&)> hook) {
        offsetDialogHook_ = std::move(hook);
    }

private:
    AppState& app_;
    QListWidget* list_;
    QPushButton* offsets_;
    std::function<void(PrinterOffsetDialog&)> offsetDialogHook_;
};

}  // namespace varnook
