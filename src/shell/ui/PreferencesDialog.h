#pragma once

#include <QDialog>

#include "base/Settings.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace varnook {

class AppState;

/// "Preferences": part drawing, page header, barcode and preview settings. OK writes them to the
/// settings file and makes them the program's; Cancel drops the edits.
class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesDialog(AppState& app, QWidget* parent = nullptr);

    /// The values in the fields now.
    Preferences values() const;
    /// Loads the fields from the settings file.
    void loadFromFile();

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showValues(const Preferences& p);

    AppState& app_;
    QLineEdit* holeSize_;
    QCheckBox* drillFill_;
    QCheckBox* header_;
    QCheckBox* supErr_;
    QLineEdit* ecl_;
    QLineEdit* pdfDpi_;
    QCheckBox* verifyBarcodes_;
    QLineEdit* pdfScale_;
    QLineEdit* pdfPixShv_;
    QLineEdit* maxZoom_;
    QLineEdit* minZoom_;
    QButtonGroup* cup_;
};

}  // namespace varnook
