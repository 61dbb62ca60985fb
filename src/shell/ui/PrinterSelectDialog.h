#pragma once

#include <QDialog>

class QListWidget;

namespace varnook {

class AppState;

/// "Printer Selection": the label's printer. OK stores it in the label and saves the label file
/// at once; Cancel changes nothing.
class PrinterSelectDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrinterSelectDialog(AppState& app, QWidget* parent = nullptr);
    QListWidget* printerList() const { return list_; }
    void accept() override;

private:
    AppState& app_;
    QListWidget* list_;
};

}  // namespace varnook
