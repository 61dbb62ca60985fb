#pragma once

#include <QDialog>

class QPushButton;

namespace varnook {

/// "About Tallimo": the product, the system it runs on and the program version. At start it is
/// the splash, shown without its OK button.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    /// Shows or hides the OK button (hidden while the window is the splash).
    void setOkVisible(bool visible);

    /// "Version 1.0.0".
    static QString versionText();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* ok_;
};

}  // namespace varnook
