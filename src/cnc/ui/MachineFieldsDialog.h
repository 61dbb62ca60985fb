#pragma once

#include <QDialog>
#include <array>

#include "cnc/MachineFields.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace varnook {

/// "Machine Fields Setup": the letters of the CNC machine table's zones, which zones are in use,
/// and the half limits. OK stores them; Cancel drops the edits.
class MachineFieldsDialog : public QDialog {
    Q_OBJECT
public:
    MachineFieldsDialog(const MachineFieldSetup& setup, QWidget* parent = nullptr);

    /// The values in the window now.
    MachineFieldSetup values() const;
    void showValues(const MachineFieldSetup& setup);
    /// Set All and Clear All act on the enable boxes of the shown tab.
    void setAllOnTab(bool on);
    QTabWidget* tabs() const { return tabs_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* zone(const QString& title, std::initializer_list<int> left,
                  std::initializer_list<int> right);

    std::array<QLineEdit*, kMachineFieldCount> codes_{};
    std::array<QCheckBox*, kMachineFieldCount> boxes_{};  ///< none for SFN and SFM
    QLineEdit* halfX_;
    QLineEdit* halfY_;
    QTabWidget* tabs_;
    QPushButton* setAll_;
    QPushButton* clearAll_;
};

}  // namespace varnook
