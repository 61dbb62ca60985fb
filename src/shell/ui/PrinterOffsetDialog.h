#pragma once

#include <QDialog>
#include <functional>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace varnook {

class AppState;

/// "Printer Offset": how far every label printed on one printer moves, in inches (stored as
/// twips in [PrinterOffsets]). "Print calibration page" prints a ruler page with the offset typed
/// in, so the user can measure and correct before OK stores it.
class PrinterOffsetDialog : public QDialog {
    Q_OBJECT
public:
    PrinterOffsetDialog(AppState& app, QString printer, QWidget* parent = nullptr);
    /// The offset typed in, twips.
    QPoint offset() const;
    /// Where the "PDF file" printer writes the calibration page; by default a file dialog.
    void setPdfFileChooser(std::function<QString(const QString& suggested)> chooser) {
        pdfFileChooser_ = std::move(chooser);
    }
    /// Prints the calibration page; false (the window says why) when it did not go out.
    bool printCalibrationPage();
    void accept() override;

private:
    AppState& app_;
    QString printer_;
    QDoubleSpinBox* x_;
    QDoubleSpinBox* y_;
    QLabel* status_;
    std::function<QString(const QString&)> pdfFileChooser_;
};

}  // namespace varnook
