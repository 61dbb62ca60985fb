#pragma once

#include <QDialog>

class QTextBrowser;

namespace varnook {

/// The user manual, shown from the copy built into the program (Help ▸ Contents, F1).
class ManualWindow : public QDialog {
    Q_OBJECT
public:
    explicit ManualWindow(QWidget* parent = nullptr);

    /// The manual's text (Markdown); empty when the program was built without it.
    static QString manualText();
    /// True when the manual could be shown.
    bool hasManual() const { return loaded_; }

private:
    QTextBrowser* text_;
    bool loaded_ = false;
};

}  // namespace varnook
