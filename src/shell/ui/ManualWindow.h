#pragma once

#include <QDialog>
#include <QImage>
#include <QList>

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Picture {
        QString name;  // as the manual names it
        QImage image;  // at its own size
        qreal indent;  // of its paragraph, in pixels
    };
    void findPictures();
    void fitPictures();

    QTextBrowser* text_;
    QList<Picture> pictures_;
    int fittedWidth_ = -1;
    bool loaded_ = false;
};

}  // namespace varnook
