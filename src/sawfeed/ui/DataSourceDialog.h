#pragma once

#include <QDialog>
#include <functional>

#include "base/Settings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace varnook {

class FeedSwitches;

/// "Data Source" (LblFm): part lists from disk only, or printing from the saw through the serial
/// port or a watched file, with the data method and the index key's field number. Every choice
/// switches the feed at once; OK stores the switches, Cancel reads them back from the settings.
class DataSourceDialog : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> clearStatus;               ///< empties LastIn and ErrLab
        std::function<void()> serialSettings;            ///< the serial port settings window
        std::function<void(bool serialOn)> portAfterOk;  ///< OpenSawPort, or close the port
        std::function<void(const QString& text)>
            alert;  ///< a refusal ("Alert!"); a message box when unset
    };
    DataSourceDialog(FeedSwitches& app, Hooks hooks, QWidget* parent = nullptr);

    /// The switches the controls show now.
    FeedSettings values() const;
    void accept() override;
    /// Cancel: the stored switches come back.
    void cancel();

private:
    void diskClicked();
    void sourceChosen();
    void apply();

    FeedSwitches& app_;
    Hooks hooks_;
    QCheckBox* diskOnly_;
    QGroupBox* sawFrame_;
    QRadioButton* serialPort_;
    QPushButton* serialSettingsButton_;
    QRadioButton* fileScan_;
    QLineEdit* watchedPath_;
    QLabel* pathCaption_;
    QGroupBox* methodFrame_;
    QRadioButton* dataMethods_[3];
    QGroupBox* keyFieldFrame_;
    QSpinBox* keyField_;
};

}  // namespace varnook
